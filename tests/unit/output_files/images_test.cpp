/*
 * Tests how image_media_type picks a MIME type from a path's extension and how
 * read_image_as_data_url turns a file into a base64 data URL. The reader must accept only regular
 * files within kImageLimit whose first bytes mark one of five picture formats. Each rejection must
 * be reported as a fixed prefix followed by its cause.
 */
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
  // The type follows the upper-case JPG extension, and all five bytes, the zero among them, are
  // encoded.
  EXPECT_EQ(*read_image_as_data_url(dir / "chu ký.JPG"), "data:image/jpeg;base64,/9j/AAE=");
  tests::write_all(dir / "sig.bmp", std::string("BM\0\0\0\0\0\0\0\0\0\0\0\0\x28\0\0\0", 18));
  // The bitmap is accepted by its header, yet it is labelled image/png because the type comes from
  // the extension and bmp has no entry of its own.
  EXPECT_EQ(*read_image_as_data_url(dir / "sig.bmp"), "data:image/png;base64,Qk0AAAAAAAAAAAAAAAAoAAAA");
}

TEST(ReadImageAsDataUrl, OnlyPicturesByTheirFirstBytes) {
  const std::string bmp_header("BM\0\0\0\0\0\0\0\0\0\0\0\0\x7C\0\0\0", 18);
  const struct {
    const char* label;
    std::string bytes;
    bool picture;
  } cases[] = {
      {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0", 10), true},
      {"JPEG", "\xFF\xD8\xFF\xE0", true},
      {"GIF87a", "GIF87a..", true},
      {"GIF89a", "GIF89a..", true},
      {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), true},
      {"BMP", bmp_header, true},
      {"empty", "", false},
      {"environment", std::string("HOME=/root\0PATH=/usr/bin", 24), false},
      {"PNG cut short", "\x89PNG\r\n", false},
      {"RIFF of sound", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
      {"text beginning with BM", "BM is a text, not a bitmap header", false},
      {"SVG", "<svg xmlns='http://www.w3.org/2000/svg'/>", false},
  };
  tests::TempDir dir;
  for (const auto& c : cases) {
    // Every case is written under the same .png name, so acceptance depends on the bytes alone.
    tests::write_all(dir / "x.png", c.bytes);
    auto url = read_image_as_data_url(dir / "x.png");
    EXPECT_EQ(url.ok(), c.picture) << c.label;
    // The wording is checked only for inputs that were rightly rejected; an accepted non-picture
    // already fails the check above.
    if (!c.picture && !url.ok()) {
      EXPECT_EQ(url.error(), "Không thể đọc tệp ảnh: the file is not a PNG, JPEG, GIF, WebP or BMP picture")
          << c.label;
    }
  }
  // A regular file of the system that is no picture.
  EXPECT_FALSE(read_image_as_data_url("/proc/self/environ").ok());
}

TEST(ReadImageAsDataUrl, OnlyARegularFileWithinTheLimitIsRead) {
  tests::TempDir dir;
  auto folder = read_image_as_data_url(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(),
            "Không thể đọc tệp ảnh: đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)");
  // A pipe nobody writes to and a link to an endless device fail at once instead of holding the command.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  // The link itself is not what is judged: its /dev/zero target is a device, and it is refused
  // like the pipe.
  std::filesystem::create_symlink("/dev/zero", dir / "zero.png");
  for (const char* name : {"pipe.png", "zero.png"}) {
    auto odd = read_image_as_data_url(dir / name);
    ASSERT_FALSE(odd.ok()) << name;
    EXPECT_EQ(odd.error(),
              "Không thể đọc tệp ảnh: đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)")
        << name;
  }
  tests::write_all(dir / "big.png", "");
  // resize_file grows the empty file to one byte over the limit without writing data; the message
  // names the limit as 32 MiB.
  std::filesystem::resize_file(dir / "big.png", kImageLimit + 1);
  auto big = read_image_as_data_url(dir / "big.png");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "Không thể đọc tệp ảnh: tệp lớn hơn giới hạn 32 MiB");
  auto missing = read_image_as_data_url(dir / "nope.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "Không thể đọc tệp ảnh: không tìm thấy tệp hoặc thư mục này (No such file or directory)");
}
