/*
 * Hands files and folders to desktop programs. file_uri turns a path into a percent-encoded file
 * URI, which both the file manager's D-Bus call and `gio open` take. open_path_in_explorer first
 * tries to select an existing file, then falls back to opening its parent folder or the path
 * itself.
 */
#include "output_files/desktop.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "common/fs_seam.h"
#include "common/process.h"

namespace quenlar::output_files {

namespace {

std::string absolute(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string cwd = "/";
  // getcwd with a null buffer allocates the text, which is freed here; if it fails, "/" is the
  // base.
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    ::free(here);
  }
  return fs::join(cwd, path);
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

// Asks the session's file manager to show the file selected in its folder; true when it accepted.
bool select_in_file_manager(const std::string& path) {
  // The URI is percent-encoded, so it holds no quote that could end the literal of the string array.
  const std::string items = "['" + file_uri(path) + "']";
  auto outcome = process::run(
      {"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
       "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems", items, ""},
      {.time_limit = std::chrono::seconds(10), .env = {}});
  // A failure to start, the ten-second timeout and a nonzero exit all count as a refusal, so the
  // caller falls back.
  return outcome && !outcome->timed_out && outcome->exit_code == 0;
}

}  // namespace

std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute(path)) {
    if (unreserved(c)) {
      out += char(c);
    } else {
      out += '%';
      // Every byte, including each byte of a multi-byte UTF-8 character, becomes two upper-case
      // hex digits: a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Status open_with_default_program(const std::string& path) {
  return process::start_detached({"gio", "open", file_uri(path)});
}

Status open_path_in_explorer(const std::string& path) {
  std::string target = path;
  fs::Kind kind = fs::Kind::missing;
  // Only an existing entry that is not a folder is selected; a folder, or a path whose status
  // cannot be read, is opened as given.
  if (fs::real_file_system().status(path, kind) == 0 && kind != fs::Kind::missing && kind != fs::Kind::directory) {
    if (select_in_file_manager(path)) return ok_status();
    target = fs::parent_of(absolute(path));
  }
  if (auto started = open_with_default_program(target); !started) {
    return fail("Không thể mở thư mục: " + started.error());
  }
  return ok_status();
}

}  // namespace quenlar::output_files
