#include "output_files/images.h"

#include <gtest/gtest.h>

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

TEST(ReadImageAsDataUrl, AFolderOrAMissingFileFailsWithTheSystemText) {
  tests::TempDir dir;
  auto folder = read_image_as_data_url(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Không thể đọc tệp ảnh: Is a directory");
  auto missing = read_image_as_data_url(dir / "nope.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Không thể đọc tệp ảnh: No such file or directory");
}
