#pragma once
// What a clerk reads after a command's fixed phrase when the system refused a file operation: the common
// causes said in Vietnamese, with the system's own words after them in brackets for whoever helps the clerk
// ("Không thể lưu tệp: không có quyền ghi vào thư mục này (Permission denied)").
#include <cstddef>
#include <string>

namespace quenlar::fs {

// What the failed operation did: read (open or read a file, list a folder, follow a link) or write (make a
// folder, create, write, flush, rename or remove a file).
enum class Access { read, write };

// The reason for errno `err` (or a failure of FileSystem::read_file beyond errno values). An errno value
// without a common cause of its own is given in the system's words alone.
std::string failure_text(int err, Access access);
// The reason for a failed FileSystem::read_file, naming the limit when the file was larger.
std::string read_failure_text(int err, std::size_t limit);

}  // namespace quenlar::fs
