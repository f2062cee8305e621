#include "common/scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "../../integration/support/test_env.h"

using namespace quenlar;

namespace {

mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST(ScratchFolder, IsAPrivateFolderOfTheUserUnderTheTemporaryFolder) {
  tests::TempDir tmp;
  tests::EnvGuard tmpdir("TMPDIR", tmp.path());
  auto print = scratch::sub_folder(scratch::kPrintFolder);
  ASSERT_TRUE(print.ok()) << print.error();
  const std::string base = tmp / ("quenlar-studio-" + std::to_string(::geteuid()));
  EXPECT_EQ(*print, base + "/QuenlarStudioPrint");
  EXPECT_EQ(mode_of(base), 0700u);
  EXPECT_EQ(mode_of(*print), 0700u);
  // A second call finds the same folders.
  EXPECT_EQ(*scratch::sub_folder(scratch::kPrintFolder), *print);
}

TEST(ScratchFolder, RefusesANameTakenByAnythingElse) {
  tests::TempDir tmp;
  tests::EnvGuard tmpdir("TMPDIR", tmp.path());
  const std::string base = tmp / ("quenlar-studio-" + std::to_string(::geteuid()));

  // A folder open to others (as another user could have prepared it) is not used.
  ASSERT_EQ(::mkdir(base.c_str(), 0777), 0);
  ::chmod(base.c_str(), 0777);
  EXPECT_FALSE(scratch::private_folder().ok());
  ::rmdir(base.c_str());

  // Nor a link to somewhere else, nor a file.
  ASSERT_EQ(::symlink(tmp.path().c_str(), base.c_str()), 0);
  EXPECT_FALSE(scratch::private_folder().ok());
  ::unlink(base.c_str());
  tests::write_all(base, "x");
  auto refused = scratch::sub_folder(scratch::kScriptsFolder);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("not a folder"), std::string::npos);
}
