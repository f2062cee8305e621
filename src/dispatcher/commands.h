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
#include "dispatcher/dispatcher.h"

namespace quenlar::dispatcher {

// get_data_dir, get_app_version, load_workspace_data, detect_word_available, list_windows_printers.
struct NoArgs {};
struct SaveWorkspaceArgs {
  std::string json;
};
struct ExportBackupArgs {
  std::string path;
  std::string json;
};
// import_backup_file, open_path_in_explorer, read_image_as_data_url.
struct PathArgs {
  std::string path;
};
struct SaveBinaryArgs {
  std::string path;
  std::string base64Data;
};
struct SaveBundleArgs {
  std::string dirPath;
  std::optional<std::string> folderName;
  std::vector<BundleFileInput> files;
  bool alsoPdf = false;
  bool keepDocx = false;
};
struct ConvertDocxArgs {
  std::string docxPath;
  std::string pdfPath;
};
struct OpenDocxArgs {
  std::string base64Data;
  std::string fileName;
};
struct PrintDocxArgs {
  std::string base64Data;
  std::string fileName;
  std::optional<std::string> printerName;
  std::optional<std::uint32_t> copies;
};
// scan_docx_folder.
struct DirPathArgs {
  std::string dirPath;
};
// check_for_update, download_and_install_update.
struct UpdateArgs {
  std::optional<std::string> endpointUrl;
};

// Decodes the arguments of `command` into its record, key by key in the table's order. The first key that
// cannot be decoded gives an English text naming the key and the command. Members the command does not know
// are ignored; arguments that are not a JSON object count as an empty object.
template <typename Args>
Result<Args> decode_args(std::string_view command, const nlohmann::json& args);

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

// The eighteen command names, in the order of the table.
std::vector<std::string_view> command_names();

// Decodes and runs one command on the calling thread, the update commands included; nothing when the name is
// unknown. Never throws: an escaping exception becomes a failure.
std::optional<Reply> run_command(std::string_view name, const nlohmann::json& args, const EventEmitter& emit);

}  // namespace quenlar::dispatcher
