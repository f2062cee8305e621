/*
 * Tests the process helpers. process::run runs an argv without a shell and returns out, err,
 * exit_code, signal and timed_out. start_piped returns a pid and both pipe ends. start_detached
 * starts a program without waiting for it. end_process_group and find_on_path are tested as well.
 * Several tests have a shell start a background sleep that writes its pid to a file, then check
 * that this child also ends when its group is ended.
 */
#include "common/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "../../integration/support/test_env.h"

using namespace quenlar;
using namespace std::chrono_literals;

TEST(Process, PassesEveryArgumentAsItIsWithoutAShell) {
  // The arguments include spaces, shell syntax, quotes, an empty string, an option-like "-n" and
  // non-ASCII text. "$(touch /tmp/never)" would run only if something interpreted it as shell
  // text.
  const std::vector<std::string> args = {"a b", "$(touch /tmp/never)", "\"quoted\"", "", "-n", "Việt ; | &"};
  // The "sh" after the script becomes $0, so the test's arguments start at $1 and the loop prints
  // each one in brackets.
  std::vector<std::string> argv = {"/bin/sh", "-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto outcome = process::run(argv);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->out, "[a b][$(touch /tmp/never)][\"quoted\"][][-n][Việt ; | &]");
  EXPECT_EQ(outcome->exit_code, 0);
  EXPECT_FALSE(outcome->timed_out);
}

TEST(Process, CollectsBothOutputsTheExitCodeAndAnEmptyInput) {
  // cat reads standard input until end of file, so the run finishes only if the child is given an
  // empty input that ends at once.
  auto outcome = process::run({"sh", "-c", "cat; echo out; echo err >&2; exit 3"});
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(outcome->out, "out\n");
  EXPECT_EQ(outcome->err, "err\n");
  EXPECT_EQ(outcome->exit_code, 3);

  auto killed = process::run({"sh", "-c", "kill -TERM $$"});
  ASSERT_TRUE(killed.ok());
  // A child ended by a signal reports exit_code -1 together with the signal number.
  EXPECT_EQ(killed->exit_code, -1);
  EXPECT_EQ(killed->signal, SIGTERM);
}

TEST(Process, LargeOutputOnBothStreamsDoesNotBlock) {
  // 300000 bytes on each stream is more than a Linux pipe holds by default, so both pipes must be
  // drained while the child runs.
  auto outcome = process::run({"sh", "-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"});
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome->out.size(), 300000u);
  EXPECT_EQ(outcome->err.size(), 300000u);
}

TEST(Process, AProgramThatIsNotThereFailsWithTheSystemText) {
  auto outcome = process::run({"quenlar-no-such-program"});
  ASSERT_FALSE(outcome.ok());
  // The error is the system text for the failed start.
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
  // Output written before the limit is still collected.
  EXPECT_EQ(outcome->out, "started\n");
  const pid_t child = std::stoi(tests::read_all(pid_file));
  // The background pid is polled for up to 2s, because it may end only after run has returned.
  const bool gone = tests::eventually([&] { return tests::process_ended(child); }, 2s);
  EXPECT_TRUE(gone) << "the background child survived the time limit";
}

TEST(Process, APipedProgramTalksBothWaysAndEndsWithItsWholeGroup) {
  tests::TempDir dir;
  const std::string pid_file = dir / "child.pid";
  auto child = process::start_piped(
      {"sh", "-c",
       "sleep 30 & echo $! > '" + pid_file + "'; read line; echo \"got $line\"; echo noise >&2; cat"});
  ASSERT_TRUE(child.ok()) << child.error();
  ASSERT_EQ(::write(child->to_child, "hello\n", 6), 6);
  std::string heard;
  char buffer[64];
  while (heard.find('\n') == std::string::npos) {
    const ssize_t n = ::read(child->from_child, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    heard.append(buffer, std::size_t(n));
  }
  // "noise" goes to standard error and never reaches from_child.
  EXPECT_EQ(heard, "got hello\n");  // standard error goes elsewhere

  const pid_t background = std::stoi(tests::read_all(pid_file));
  process::end_process_group(child->pid);
  EXPECT_TRUE(tests::process_ended(child->pid));
  EXPECT_TRUE(tests::eventually([&] { return tests::process_ended(background); }, 2s));
  // read returns 0, meaning end of file, once every writer in the group has ended.
  EXPECT_EQ(::read(child->from_child, buffer, sizeof buffer), 0);  // the group held the only other end
  ::close(child->to_child);
  ::close(child->from_child);

  EXPECT_FALSE(process::start_piped({"quenlar-no-such-program"}).ok());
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
  // find_on_path returns the full path built from the matching PATH entry. A name that contains a
  // slash is not searched, so it gives nullopt.
  EXPECT_EQ(process::find_on_path("quenlar-fake"), dir / "quenlar-fake");
  EXPECT_EQ(process::find_on_path("quenlar-no-such-program"), std::nullopt);
  EXPECT_EQ(process::find_on_path("a/quenlar-fake"), std::nullopt);

  ASSERT_TRUE(process::start_detached({"quenlar-fake", "one arg", "two"}).ok());
  // wait_for_record waits for the log, since start_detached returns without waiting for the
  // program. The fake writes each argument on its own line and then "--end--".
  EXPECT_EQ(tests::wait_for_record(dir / "log"), "one arg\ntwo\n--end--\n");
}
