#include "desktop/desktop.h"

#include <chrono>

#include "common/file_uri.h"
#include "common/fs_seam.h"
#include "common/process.h"
#include "common/scratch_folder.h"
#include "common/utf8.h"
#include "output_files/output_files.h"

namespace quenlar::desktop {

namespace {

// Asks the session's file manager to show the file selected in its folder; true when it accepted.
bool select_in_file_manager(const std::string& path) {
  // The URI is percent-encoded, so it holds no quote that could end the literal of the string array.
  const std::string items = "['" + file_uri(path) + "']";
  auto outcome = process::run(
      {"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
       "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems", items, ""},
      {.time_limit = std::chrono::seconds(10), .env = {}});
  return outcome && !outcome->timed_out && outcome->exit_code == 0;
}

}  // namespace

Status open_with_default_program(const std::string& path) {
  return process::start_detached({"gio", "open", file_uri(path)});
}

Status open_path_in_explorer(const std::string& path) {
  std::string target = path;
  fs::Kind kind = fs::Kind::missing;
  if (fs::real_file_system().status(path, kind) == 0 && kind != fs::Kind::missing &&
      kind != fs::Kind::directory) {
    if (select_in_file_manager(path)) return ok_status();
    target = fs::parent_of(absolute_path(path));
  }
  if (auto started = open_with_default_program(target); !started) {
    return fail("Không thể mở thư mục: " + started.error());
  }
  return ok_status();
}

Result<std::string> open_docx_in_word(std::string_view base64Data, const std::string& fileName) {
  auto copy = output_files::write_scratch_copy(
      base64Data, fileName, scratch::kPreviewFolder,
      {"Dữ liệu tệp Word không hợp lệ", "Không tạo được thư mục tạm", "Không ghi được tệp Word tạm"});
  if (!copy) return copy;
  if (auto started = open_with_default_program(*copy); !started) {
    return fail("Không thể mở Microsoft Word: " + started.error());
  }
  return utf8::to_valid(*copy);
}

}  // namespace quenlar::desktop
