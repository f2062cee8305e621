/*
 * Turns an errno value, or one of read_file's own negative codes, into the text a clerk reads.
 * Where cause_of knows a common cause, that Vietnamese phrase comes first and the system's text
 * follows in brackets; otherwise the system's text stands alone.
 */
#include "common/failure_text.h"

#include <cerrno>

#include "common/fs_seam.h"

namespace quenlar::fs {

namespace {

// The common cause of `err` in the clerk's words; null when there is none to give.
const char* cause_of(int err, Access access) {
  // The access changes only the wording for permission and missing-path errors; every other cause
  // reads the same for both.
  const bool write = access == Access::write;
  switch (err) {
    case EACCES:
    case EPERM:
      return write ? "không có quyền ghi vào thư mục này" : "không có quyền đọc tệp hoặc thư mục này";
    case ENOSPC:
      return "ổ đĩa đã hết chỗ trống";
    case EDQUOT:
      return "đã hết hạn mức dung lượng được cấp trên ổ đĩa";
    case ENOENT:
      return write ? "thư mục không tồn tại" : "không tìm thấy tệp hoặc thư mục này";
    case ENOTDIR:
      return "một phần của đường dẫn không phải là thư mục";
    case EROFS:
      return "ổ đĩa chỉ cho phép đọc, không ghi được";
    case EISDIR:
      return "đường dẫn là một thư mục, không phải tệp";
    case ENAMETOOLONG:
      return "tên tệp hoặc đường dẫn quá dài";
    default:
      return nullptr;
  }
}

}  // namespace

std::string failure_text(int err, Access access) {
  // read_file's own failures have no system text to add.
  if (err == kNotRegularFile) return "đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)";
  if (err == kFileTooLarge) return "tệp quá lớn";
  const char* cause = cause_of(err, access);
  if (cause == nullptr) return error_text(err);
  return std::string(cause) + " (" + error_text(err) + ")";
}

std::string read_failure_text(int err, std::size_t limit) {
  if (err != kFileTooLarge) return failure_text(err, Access::read);
  // Limits of whole mebibytes are named in MiB and other limits in bytes: 10485760 gives "10 MiB",
  // 1000 gives "1000 byte".
  const std::string size =
      limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB" : std::to_string(limit) + " byte";
  return "tệp lớn hơn giới hạn " + size;
}

}  // namespace quenlar::fs
