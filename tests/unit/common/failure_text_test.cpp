/*
 * Checks that fs::failure_text turns an errno value plus the kind of access into a message: common
 * causes get a Vietnamese sentence followed by the system's own text in parentheses, and other
 * codes get the system text alone. The fs codes kNotRegularFile and kFileTooLarge have no system
 * text, so they get only the sentence. read_failure_text is checked too: for kFileTooLarge it
 * names the size limit, and for any other code it gives what failure_text gives for a read.
 */
#include "common/failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/fs_seam.h"

namespace quenlar {
namespace {

using fs::Access;

// The common causes in the clerk's words, the system's own words after them; anything else as the system
// says it.
TEST(FailureText, SaysTheCommonCausesInVietnameseAndKeepsTheSystemsWords) {
  // EACCES, EPERM and ENOENT each appear for both reads and writes, because the access kind picks
  // a different sentence for the same code.
  const struct {
    int err;
    Access access;
    const char* text;
  } cases[] = {
      {EACCES, Access::write, "không có quyền ghi vào thư mục này (Permission denied)"},
      {EPERM, Access::write, "không có quyền ghi vào thư mục này (Operation not permitted)"},
      {EACCES, Access::read, "không có quyền đọc tệp hoặc thư mục này (Permission denied)"},
      {EPERM, Access::read, "không có quyền đọc tệp hoặc thư mục này (Operation not permitted)"},
      {ENOSPC, Access::write, "ổ đĩa đã hết chỗ trống (No space left on device)"},
      {EDQUOT, Access::write, "đã hết hạn mức dung lượng được cấp trên ổ đĩa (Disk quota exceeded)"},
      {ENOENT, Access::write, "thư mục không tồn tại (No such file or directory)"},
      {ENOENT, Access::read, "không tìm thấy tệp hoặc thư mục này (No such file or directory)"},
      {ENOTDIR, Access::write, "một phần của đường dẫn không phải là thư mục (Not a directory)"},
      {EROFS, Access::write, "ổ đĩa chỉ cho phép đọc, không ghi được (Read-only file system)"},
      {EISDIR, Access::write, "đường dẫn là một thư mục, không phải tệp (Is a directory)"},
      {ENAMETOOLONG, Access::read, "tên tệp hoặc đường dẫn quá dài (File name too long)"},
      {fs::kNotRegularFile, Access::read,
       "đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)"},
      {fs::kFileTooLarge, Access::read, "tệp quá lớn"},
      {EIO, Access::write, "Input/output error"},
      {ELOOP, Access::read, "Too many levels of symbolic links"},
  };
  // The code is streamed on failure so that the failing row can be found.
  for (const auto& c : cases) EXPECT_EQ(fs::failure_text(c.err, c.access), c.text) << c.err;
}

TEST(FailureText, AFileTooLargeToReadNamesTheLimit) {
  // 256 * kMiB is shown as "256 MiB" and 1000 is shown as "1000 byte".
  EXPECT_EQ(fs::read_failure_text(fs::kFileTooLarge, 256 * fs::kMiB), "tệp lớn hơn giới hạn 256 MiB");
  EXPECT_EQ(fs::read_failure_text(fs::kFileTooLarge, 1000), "tệp lớn hơn giới hạn 1000 byte");
  // Any code other than kFileTooLarge falls back to the read text of failure_text.
  EXPECT_EQ(fs::read_failure_text(EACCES, 1000), fs::failure_text(EACCES, Access::read));
}

}  // namespace
}  // namespace quenlar
