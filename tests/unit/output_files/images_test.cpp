#include "output_files/images.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../../integration/support/test_env.h"

using namespace quenlar;
using namespace quenlar::output_files;

TEST(ImageMediaType, FollowsTheExtensionInAnyLetterCase) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/a/sig.jpg", "image/jpeg"},  {"/a/sig.JPEG", "image/jpeg"}, {"/a/sig.JpG", "image/jpeg"},
      {"/a/sig.webp", "image/webp"}, {"/a/sig.WEBP", "image/webp"}, {"/a/sig.gif", "image/gif"},
      {"/a/sig.bmp", "image/png"},   {"/a/sig.png", "image/png"},   {"/a/sig", "image/png"},
      {"/a/.jpg", "image/png"},      {"/a.jpg/sig", "image/png"},   {"/a/x.tar.gif", "image/gif"},
      {"/a/..", "image/png"},        {"sig.jpeg", "image/jpeg"},
  };
  for (const auto& c : cases) EXPECT_EQ(image_media_type(c.path), c.type) << c.path;
}

TEST(ReadImageAsDataUrl, EncodesTheWholeFile) {
  tests::TempDir dir;
  tests::write_all(dir / "chu ký.JPG", std::string("\xFF\xD8\xFF\x00\x01", 5));
  EXPECT_EQ(*read_image_as_data_url(dir / "chu ký.JPG"), "data:image/jpeg;base64,/9j/AAE=");
  tests::write_all(dir / "empty.png", "");
  EXPECT_EQ(*read_image_as_data_url(dir / "empty.png"), "data:image/png;base64,");
}

TEST(ReadImageAsDataUrl, OnlyARegularFileWithinTheLimitIsRead) {
  tests::TempDir dir;
  auto folder = read_image_as_data_url(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Không thể đọc tệp ảnh: not a regular file");
  // A pipe nobody writes to and a link to an endless device fail at once instead of holding the command.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
  for (const char* name : {"pipe.png", "zero.png"}) {
    auto odd = read_image_as_data_url(dir / name);
    ASSERT_FALSE(odd.ok()) << name;
    EXPECT_EQ(odd.error(), "Không thể đọc tệp ảnh: not a regular file") << name;
  }
  tests::write_all(dir / "big.png", "");
  std::filesystem::resize_file(dir / "big.png", kImageLimit + 1);
  auto big = read_image_as_data_url(dir / "big.png");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "Không thể đọc tệp ảnh: the file is larger than the limit of 32 MiB");
  auto missing = read_image_as_data_url(dir / "nope.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Không thể đọc tệp ảnh: No such file or directory");
}
