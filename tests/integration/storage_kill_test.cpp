// A process saving the workspace is killed at every file-system step of a save and at random moments;
// afterwards "workspace.json" holds a complete old or new text and "workspace.backup.json" a complete
// earlier one, and loading returns the main file's text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "../unit/common/temp_dir.h"
#include "storage/storage.h"
#include "storage_kill_text.h"

extern char** environ;

namespace quenlar {
namespace {

using tests::generation_of;
using tests::generation_text;

constexpr std::size_t kSize = 200000;

class KillWriter : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_DATA_HOME", tmp_.path().c_str(), 1); }

  std::string file(const char* name) const { return tmp_ / (std::string("QuenlarStudio/") + name); }

  // The generation in a file: 0 when missing; the test fails on a damaged text.
  long gen_in(const char* name) const {
    if (!tests::exists(file(name))) return 0;
    const auto gen = generation_of(tests::read_all(file(name)), kSize);
    EXPECT_TRUE(gen.has_value()) << name << " is damaged";
    return gen.value_or(-1);
  }

  // Starts the writer; with `stdout_to`, its standard output goes to that descriptor.
  pid_t spawn(const std::vector<std::string>& args, int stdout_to = -1) {
    std::vector<char*> argv;
    std::string exe = QUENLAR_KILL_WRITER;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_to >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_to, 1);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  int wait(pid_t pid) {
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
  }

  // After any kill, loading must work and give the main file's text (or the backup's when there is none).
  void expect_loads_main_file() {
    const auto loaded = storage::load_workspace_data();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const long main = gen_in("workspace.json"), backup = gen_in("workspace.backup.json");
    const long expected = main ? main : backup;
    if (expected == 0) {
      EXPECT_FALSE(loaded.value().has_value());
    } else {
      ASSERT_TRUE(loaded.value().has_value());
      EXPECT_EQ(generation_of(*loaded.value(), kSize), expected);
    }
  }

  tests::TempDir tmp_;
};

TEST_F(KillWriter, KilledAfterEveryFileSystemCallOfASave) {
  for (const bool first_start : {false, true}) {
    SCOPED_TRACE(first_start ? "first start" : "main and backup present");
    const auto prepare = [&] {
      std::filesystem::remove_all(tmp_ / "QuenlarStudio");
      std::filesystem::create_directories(tmp_ / "QuenlarStudio");
      if (!first_start) {
        tests::write_all(file("workspace.json"), generation_text(2, kSize));
        tests::write_all(file("workspace.backup.json"), generation_text(1, kSize));
      }
    };
    prepare();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string exe = QUENLAR_KILL_WRITER;
    std::vector<std::string> args = {exe, "once", "3", std::to_string(kSize), "0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buf[32] = {};
    const ssize_t n = ::read(out[0], buf, sizeof buf - 1);
    ::close(out[0]);
    const int status = wait(pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(n, 0);
    const int calls = std::atoi(buf);
    ASSERT_GT(calls, first_start ? 5 : 10);
    EXPECT_EQ(gen_in("workspace.json"), 3);

    for (int kill_after = 1; kill_after <= calls; ++kill_after) {
      SCOPED_TRACE("killed after call " + std::to_string(kill_after));
      prepare();
      const int st = wait(spawn({"once", "3", std::to_string(kSize), std::to_string(kill_after)}));
      ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL);
      const long main = gen_in("workspace.json"), backup = gen_in("workspace.backup.json");
      if (first_start) {
        EXPECT_TRUE(main == 0 || main == 3) << main;
        EXPECT_EQ(backup, 0);
      } else {
        EXPECT_TRUE(main == 2 || main == 3) << main;
        EXPECT_TRUE(backup == 1 || backup == 2) << backup;
        if (main == 3) {
          EXPECT_EQ(backup, 2);
        }
      }
      expect_loads_main_file();
    }
  }
}

TEST_F(KillWriter, KilledAtRandomMomentsWhileSavingContinuously) {
  std::mt19937 rng(20260102);
  // The kill comes after a number of finished saves (none in some rounds) and a random moment more, so the
  // rounds reach into saves at any step however fast or slow the machine is.
  std::uniform_int_distribution<int> saves_first(0, 3);
  std::uniform_int_distribution<int> delay_us(0, 20000);
  long last_main = 0, last_backup = 0;
  int rounds_after_a_save = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = spawn({"loop", std::to_string(kSize)}, out[1]);
    ::close(out[1]);
    const int wanted = saves_first(rng);
    int saved = 0;
    char dot = 0;
    while (saved < wanted && ::read(out[0], &dot, 1) == 1) ++saved;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(pid, SIGKILL);
    ::close(out[0]);
    rounds_after_a_save += saved > 0 ? 1 : 0;
    const int st = wait(pid);
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "the writer stopped by itself";
    const long main = gen_in("workspace.json"), backup = gen_in("workspace.backup.json");
    ASSERT_GE(main, 0);
    ASSERT_GE(backup, 0);
    // Nothing goes back in time, and the backup is never newer than the main file.
    EXPECT_GE(main, last_main);
    EXPECT_GE(backup, last_backup);
    if (main > 0) {
      EXPECT_LE(backup, main);
    } else {
      EXPECT_EQ(last_main, 0);
    }
    if (saved > 0) {
      EXPECT_GT(main, last_main) << "a finished save moves the main file on";
    }
    last_main = main;
    last_backup = backup;
    expect_loads_main_file();
  }
  EXPECT_GT(rounds_after_a_save, 10);
  std::printf("random kills: %ld generations saved over 80 kills\n", last_main);
}

}  // namespace
}  // namespace quenlar
