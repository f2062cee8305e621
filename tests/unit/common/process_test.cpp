#include "common/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "../../integration/support/test_env.h"

using namespace quenlar;
using namespace std::chrono_literals;

TEST(Process, PassesEveryArgumentAsItIsWithoutAShell) {
  const std::vector<std::string> args = {"a b", "$(touch /tmp/never)", "\"quoted\"", "", "-n", "Việt ; | &"};
  std::vector<std::string> argv = {"/bin/sh", "-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto outcome = process::run(argv);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->out, "[a b][$(touch /tmp/never)][\"quoted\"][][-n][Việt ; | &]");
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_FALSE(outcome->timed_out);
}

TEST(Process, CollectsBothOutputsTheExitCodeAndAnEmptyInput) {
  auto outcome = process::run({"sh", "-c", "cat; echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->out, "out\n");
  EXPECT_EQ(outcome->err, "err\n");
  EXPECT_EQ(outcome->exit_code, 3);

  auto killed = process::run({"sh", "-c", "kill -TERM $$"});
  ASSERT_TRUE(killed.ok());
  EXPECT_EQ(killed->exit_code, -1);
  EXPECT_EQ(killed->signal, SIGTERM);
}

TEST(Process, LargeOutputOnBothStreamsDoesNotBlock) {
  auto outcome = process::run({"sh", "-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->out.size(), 300000u);
  EXPECT_EQ(outcome->err.size(), 300000u);
}

TEST(Process, AProgramThatIsNotThereFailsWithTheSystemText) {
  auto outcome = process::run({"quenlar-no-such-program"});
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "No such file or directory");
  EXPECT_FALSE(process::start_detached({"quenlar-no-such-program"}).ok());
}

TEST(Process, TheTimeLimitEndsTheWholeProcessGroup) {
  tests::TempDir dir;
  const std::string pid_file = dir / "child.pid";
  // The shell starts a background child that would outlive it, then waits.
  auto outcome = process::run({"sh", "-c", "sleep 30 & echo $! > '" + pid_file + "'; echo started; wait"},
                              {.time_limit = 300ms, .env = {}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_TRUE(outcome->timed_out);
  EXPECT_EQ(outcome->out, "started\n");
  const pid_t child = std::stoi(tests::read_all(pid_file));
  // Ended means gone, or a zombie waiting for whoever adopted it.
  auto ended = [&] {
    const std::string stat = tests::read_all("/proc/" + std::to_string(child) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return stat.empty() || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z");
  };
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ended();
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "the background child survived the time limit";
}

TEST(Process, EnvironmentOverridesReachTheProgramAndTheRestIsInherited) {
  tests::EnvGuard inherited("QUENLAR_TEST_INHERITED", "kept");
  tests::EnvGuard replaced("QUENLAR_TEST_REPLACED", "old");
  auto outcome =
      process::run({"sh", "-c", "printf '%s %s' \"$QUENLAR_TEST_INHERITED\" \"$QUENLAR_TEST_REPLACED\""},
                   {.time_limit = std::nullopt, .env = {{"QUENLAR_TEST_REPLACED", "new"}}});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->out, "kept new");
}

TEST(Process, StartsWithoutWaitingAndFindsProgramsOnPath) {
  tests::TempDir dir;
  tests::write_program(dir.path(), "quenlar-fake", tests::recording_body(dir / "log"));
  tests::EnvGuard path("PATH", dir.path() + ":/usr/bin:/bin");
  EXPECT_EQ(process::find_on_path("quenlar-fake"), dir / "quenlar-fake");
  EXPECT_EQ(process::find_on_path("quenlar-no-such-program"), std::nullopt);
  EXPECT_EQ(process::find_on_path("a/quenlar-fake"), std::nullopt);

  ASSERT_TRUE(process::start_detached({"quenlar-fake", "one arg", "two"}).ok());
  EXPECT_EQ(tests::wait_for_record(dir / "log"), "one arg\ntwo\n--end--\n");
}
