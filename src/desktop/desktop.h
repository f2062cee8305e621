#pragma once
// Handing files and folders to the desktop: the default program for a file, the file manager for a folder or
// a file to select. Programs are started with argument vectors (`gio`, `gdbus`), never through a shell.
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::desktop {

// Starts `gio open` for the file or folder and does not wait for what the default program does.
// Fails with the system's text only when `gio` cannot be started.
Status open_with_default_program(const std::string& path);

// Shows `path` in the file manager: an existing file (links followed) is selected in its folder through the
// file manager's D-Bus interface, falling back to opening its folder; anything else is opened as it is. Fails
// with "Không thể mở thư mục: …" when nothing could be started.
Status open_path_in_explorer(const std::string& path);

// Writes a copy into the private preview folder, starts its default program and replies the copy's path.
Result<std::string> open_docx_in_word(std::string_view base64Data, const std::string& fileName);

}  // namespace quenlar::desktop
