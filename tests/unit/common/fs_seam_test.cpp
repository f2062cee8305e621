/*
 * Tests the fs helpers against the real file system, each test in its own TempDir. parent_of and
 * join are pure string helpers. create_directories and write_file_atomically return 0 on success
 * or an errno value on failure. error_text gives the system's message for an errno.
 */
#include "common/fs_seam.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/atomic_file_write.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

using tests::TempDir;

TEST(FsPaths, ParentAndJoin) {
  const std::pair<std::string, std::string> parents[] = {
      {"a/b/c", "a/b"}, {"/c", "/"}, {"c", ""},         {"a/b/", "a"},           {"a//b", "a"},
      {"/", "/"},       {"", ""},    {"./x.json", "."}, {"../b/x.json", "../b"},
  };
  // Trailing and doubled slashes are skipped, so "a/b/" and "a//b" both give "a". A bare name
  // gives "", and the root stays "/".
  for (const auto& [path, parent] : parents) EXPECT_EQ(fs::parent_of(path), parent) << path;
  EXPECT_EQ(fs::join("/a", "b"), "/a/b");
  // A separator is added only when the first part does not end with one, and an empty first part
  // gives the name alone.
  EXPECT_EQ(fs::join("/a/", "b"), "/a/b");
  EXPECT_EQ(fs::join("", "b"), "b");
}

TEST(FsCreateDirectories, MakesEveryMissingParentAndAcceptsAnExistingFolder) {
  TempDir tmp;
  auto& real = fs::real_file_system();
  const std::string deep = tmp / "x/y/z";
  EXPECT_EQ(fs::create_directories(real, deep, 0700), 0);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // A folder that already exists counts as success, not EEXIST.
  EXPECT_EQ(fs::create_directories(real, deep, 0700), 0);
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "x").c_str(), &st), 0);
  // Checking "x" rather than "z" shows that the intermediate parents get the requested mode too.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  tests::write_all(tmp / "file", "x");
  // A regular file at the path itself gives EEXIST, while a file used as a parent gives ENOTDIR.
  EXPECT_EQ(fs::create_directories(real, tmp / "file", 0700), EEXIST);
  EXPECT_EQ(fs::create_directories(real, tmp / "file/sub", 0700), ENOTDIR);
}

TEST(FsAtomicWrite, ReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
  TempDir tmp;
  auto& real = fs::real_file_system();
  const std::string target = tmp / "backup.json";
  tests::write_all(target, "old content that is longer than the new");
  ASSERT_EQ(fs::write_file_atomically(real, target, "new"), 0);
  EXPECT_EQ(tests::read_all(target), "new");
  // One entry left in the folder means no temporary file remains beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);

  // A relative target is written relative to the working folder.
  const std::string cwd = std::filesystem::current_path();
  // chdir changes the working folder for the whole process, so it is restored before anything else
  // runs.
  ASSERT_EQ(::chdir(tmp.path().c_str()), 0);
  EXPECT_EQ(fs::write_file_atomically(real, "rel.json", "r"), 0);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_EQ(tests::read_all(tmp / "rel.json"), "r");
}

TEST(FsAtomicWrite, AFailedRenameKeepsTheOldTargetAndRemovesTheTemporaryFile) {
  TempDir tmp;
  auto& real = fs::real_file_system();
  ASSERT_EQ(::mkdir((tmp / "target").c_str(), 0700), 0);
  tests::write_all(tmp / "target/inside", "keep");
  // Renaming onto a non-empty folder fails, so a non-zero errno is expected.
  EXPECT_NE(fs::write_file_atomically(real, tmp / "target", "new"), 0);  // a non-empty folder is not replaced
  EXPECT_EQ(tests::read_all(tmp / "target/inside"), "keep");
  // Only "target" is left, so the temporary file was removed after the failed rename.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 1);
}

TEST(FsErrorText, IsTheSystemText) { EXPECT_EQ(fs::error_text(ENOENT), "No such file or directory"); }

}  // namespace
}  // namespace quenlar
