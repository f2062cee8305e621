#pragma once
// Writing files so that a crash or power cut leaves either the old or the new content, never a mix.
#include <string>
#include <string_view>

#include "common/fs_seam.h"

namespace quenlar::fs {

// Creates or empties `path`, writes `bytes`, flushes them to the disk and closes the file. 0 or errno.
int write_durably(FileSystem& fs, const std::string& path, std::string_view bytes);

// Renames `from` over `to` and flushes the folder of `to`, so the new name survives a power cut. 0 or errno.
int replace_durably(FileSystem& fs, const std::string& from, const std::string& to);

// Writes `bytes` to a new, uniquely named file beside `target`, flushes it and renames it over `target`; the
// temporary file is removed when a step fails. `target` is never left partly written.
int write_file_atomically(FileSystem& fs, const std::string& target, std::string_view bytes);

}  // namespace quenlar::fs
