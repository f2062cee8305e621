#pragma once
// The decoded argument record of every command, the decoders that fill them by name from the page's JSON
// arguments, and the writers of the replies. Each command body takes its record and returns Result<T>.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_records.h"
#include "common/result.h"
#include "dispatcher/args.h"
#include "dispatcher/dispatcher.h"

namespace quenlar::dispatcher {

// get_data_dir, get_app_version, load_workspace_data, begin_workspace_save, begin_workspace_load,
// detect_word_available, list_windows_printers.
struct NoArgs {
  static constexpr auto fields() { return std::tuple{}; }
};
struct SaveWorkspaceArgs {
  std::string json;
  static constexpr auto fields() { return std::tuple{Field{"json", &SaveWorkspaceArgs::json}}; }
};
// write_workspace_save_part.
struct SavePartArgs {
  std::string saveId;
  std::uint32_t index = 0;
  std::string text;
  static constexpr auto fields() {
    return std::tuple{Field{"saveId", &SavePartArgs::saveId}, Field{"index", &SavePartArgs::index},
                      Field{"text", &SavePartArgs::text}};
  }
};
// commit_workspace_save.
struct CommitSaveArgs {
  std::string saveId;
  std::uint32_t parts = 0;
  static constexpr auto fields() {
    return std::tuple{Field{"saveId", &CommitSaveArgs::saveId}, Field{"parts", &CommitSaveArgs::parts}};
  }
};
// read_workspace_load_part.
struct LoadPartArgs {
  std::string loadId;
  std::uint32_t index = 0;
  static constexpr auto fields() {
    return std::tuple{Field{"loadId", &LoadPartArgs::loadId}, Field{"index", &LoadPartArgs::index}};
  }
};
// end_workspace_load.
struct LoadIdArgs {
  std::string loadId;
  static constexpr auto fields() { return std::tuple{Field{"loadId", &LoadIdArgs::loadId}}; }
};
// read_backup_import_part.
struct ImportPartArgs {
  std::string importId;
  std::uint32_t index = 0;
  static constexpr auto fields() {
    return std::tuple{Field{"importId", &ImportPartArgs::importId}, Field{"index", &ImportPartArgs::index}};
  }
};
// end_backup_import.
struct ImportIdArgs {
  std::string importId;
  static constexpr auto fields() { return std::tuple{Field{"importId", &ImportIdArgs::importId}}; }
};
// write_backup_export_part.
struct ExportPartArgs {
  std::string exportId;
  std::uint32_t index = 0;
  std::string text;
  static constexpr auto fields() {
    return std::tuple{Field{"exportId", &ExportPartArgs::exportId}, Field{"index", &ExportPartArgs::index},
                      Field{"text", &ExportPartArgs::text}};
  }
};
// commit_backup_export.
struct CommitExportArgs {
  std::string exportId;
  std::uint32_t parts = 0;
  static constexpr auto fields() {
    return std::tuple{Field{"exportId", &CommitExportArgs::exportId},
                      Field{"parts", &CommitExportArgs::parts}};
  }
};
struct ExportBackupArgs {
  std::string path;
  std::string json;
  static constexpr auto fields() {
    return std::tuple{Field{"path", &ExportBackupArgs::path}, Field{"json", &ExportBackupArgs::json}};
  }
  bool check(ArgReader& r) const { return r.full_path("path", path); }
};
// import_backup_file, begin_backup_import, begin_backup_export, open_path_in_explorer,
// read_image_as_data_url.
struct PathArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple{Field{"path", &PathArgs::path}}; }
  bool check(ArgReader& r) const { return r.full_path("path", path); }
};
struct SaveBinaryArgs {
  std::string path;
  std::string base64Data;
  static constexpr auto fields() {
    return std::tuple{Field{"path", &SaveBinaryArgs::path}, Field{"base64Data", &SaveBinaryArgs::base64Data}};
  }
  bool check(ArgReader& r) const { return r.full_path("path", path); }
};
struct SaveBundleArgs {
  std::string dirPath;
  std::optional<std::string> folderName;
  std::vector<BundleFileInput> files;
  bool alsoPdf = false;
  bool keepDocx = false;
  static constexpr auto fields() {
    return std::tuple{Field{"dirPath", &SaveBundleArgs::dirPath},
                      Field{"folderName", &SaveBundleArgs::folderName},
                      Field{"files", &SaveBundleArgs::files}, Field{"alsoPdf", &SaveBundleArgs::alsoPdf},
                      Field{"keepDocx", &SaveBundleArgs::keepDocx}};
  }
  bool check(ArgReader& r) const { return r.full_path("dirPath", dirPath); }
};
struct ConvertDocxArgs {
  std::string docxPath;
  std::string pdfPath;
  static constexpr auto fields() {
    return std::tuple{Field{"docxPath", &ConvertDocxArgs::docxPath},
                      Field{"pdfPath", &ConvertDocxArgs::pdfPath}};
  }
  bool check(ArgReader& r) const {
    return r.full_path("docxPath", docxPath) && r.full_path("pdfPath", pdfPath);
  }
};
struct OpenDocxArgs {
  std::string base64Data;
  std::string fileName;
  static constexpr auto fields() {
    return std::tuple{Field{"base64Data", &OpenDocxArgs::base64Data},
                      Field{"fileName", &OpenDocxArgs::fileName}};
  }
};
struct PrintDocxArgs {
  std::string base64Data;
  std::string fileName;
  std::optional<std::string> printerName;
  std::optional<std::uint32_t> copies;
  static constexpr auto fields() {
    return std::tuple{
        Field{"base64Data", &PrintDocxArgs::base64Data}, Field{"fileName", &PrintDocxArgs::fileName},
        Field{"printerName", &PrintDocxArgs::printerName}, Field{"copies", &PrintDocxArgs::copies}};
  }
};
// scan_docx_folder.
struct DirPathArgs {
  std::string dirPath;
  static constexpr auto fields() { return std::tuple{Field{"dirPath", &DirPathArgs::dirPath}}; }
  bool check(ArgReader& r) const { return r.full_path("dirPath", dirPath); }
};
// check_for_update, download_and_install_update.
struct UpdateArgs {
  std::optional<std::string> endpointUrl;
  static constexpr auto fields() { return std::tuple{Field{"endpointUrl", &UpdateArgs::endpointUrl}}; }
};

// Reply values as they are written to the page.
inline nlohmann::ordered_json reply_json(const std::string& text) { return text; }
inline nlohmann::ordered_json reply_json(const Unit&) { return nullptr; }
inline nlohmann::ordered_json reply_json(bool value) { return value; }
inline nlohmann::ordered_json reply_json(const nlohmann::ordered_json& value) { return value; }
inline nlohmann::ordered_json reply_json(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}
nlohmann::ordered_json reply_json(const BundleResult& result);
nlohmann::ordered_json reply_json(const std::vector<ScannedDocument>& documents);

// A body's result as the answer to the page: the reply, or the error text unchanged.
template <typename T>
Reply to_reply(const Result<T>& result) {
  if (!result.ok()) return Reply::failure(result.error());
  return Reply::success(reply_json(result.value()));
}

// The command names, in the order of the table.
std::vector<std::string_view> command_names();
// Each command's argument keys in decoding order, by name, in the order of the table.
std::vector<std::pair<std::string_view, std::vector<std::string_view>>> command_keys();

// Decodes and runs one command on the calling thread, the update commands included; nothing when the name is
// unknown. Never throws: an escaping exception becomes a failure.
std::optional<Reply> run_command(std::string_view name, const nlohmann::json& args, const EventEmitter& emit);

}  // namespace quenlar::dispatcher
