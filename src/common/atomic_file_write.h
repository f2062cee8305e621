#pragma once
// Writing files so that a crash, a full disk or a power cut leaves either the old or the new content, never a
// mix, and never writes through a link planted where the file goes.
#include <string>
#include <string_view>

#include "common/fs_seam.h"

namespace quenlar::fs {

// Eight random letters and digits that make a scratch name unique per write.
std::string unique_tag();

// Creates a new, empty file with a unique name beside `target` (O_CREAT|O_EXCL|O_NOFOLLOW) and opens it for
// writing; `temp` receives its name and `fd` the open file. The caller writes, flushes and closes it.
int open_temp_beside(FileSystem& fs, const std::string& target, std::string& temp, int& fd);

// Writes `bytes` to a new file with a unique name beside `target` (created with O_CREAT|O_EXCL|O_NOFOLLOW),
// flushes it to the disk and closes it; `temp` receives its name. On failure nothing is left behind.
int write_temp_beside(FileSystem& fs, const std::string& target, std::string_view bytes, std::string& temp);

// Renames `from` over `to` and flushes the folder of `to`, so the new name survives a power cut. 0 or errno.
int replace_durably(FileSystem& fs, const std::string& from, const std::string& to);

// write_temp_beside, then replace_durably over `target`; the temporary file is removed when a step fails.
// `target` is never left partly written; a link at `target` is replaced, its own target left alone.
int write_file_atomically(FileSystem& fs, const std::string& target, std::string_view bytes);

// `path` itself when it is no symbolic link; else the file it finally names (which must exist).
int resolve_link(const std::string& path, std::string& resolved);

}  // namespace quenlar::fs
