#pragma once
// Handing files and folders to the desktop: the default program for a file, the file manager for a folder or a
// file to select. Programs are started with argument vectors (`gio`, `gdbus`), never through a shell.
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::output_files {

// "file://" and the absolute form of `path` (relative to the current folder when not absolute), every byte
// outside the unreserved characters and "/" percent-encoded.
std::string file_uri(std::string_view path);

// Starts `gio open` for the file or folder and does not wait for what the default program does.
// Fails with the system's text only when `gio` cannot be started.
Status open_with_default_program(const std::string& path);

// Shows `path` in the file manager: an existing file (links followed) is selected in its folder through the
// file manager's D-Bus interface, falling back to opening its folder; anything else is opened as it is. Fails
// with "Không thể mở thư mục: …" when nothing could be started.
Status open_path_in_explorer(const std::string& path);

}  // namespace quenlar::output_files
