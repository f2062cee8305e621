#include "dispatcher/dispatcher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <type_traits>

#include "desktop/desktop.h"
#include "dispatcher/commands.h"
#include "docx_scanner/docx_scanner.h"
#include "office/conversion.h"
#include "output_files/images.h"
#include "output_files/output_files.h"
#include "printing/printing.h"
#include "storage/storage.h"

namespace quenlar::dispatcher {

using nlohmann::json;
using nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------------------
// Replies
// ---------------------------------------------------------------------------------------------------------

namespace {

ordered_json text_list(const std::vector<std::string>& texts) {
  ordered_json out = ordered_json::array();  // never null, also when empty
  for (const auto& t : texts) out.push_back(t);
  return out;
}

}  // namespace

ordered_json reply_json(const BundleResult& result) {
  ordered_json out = ordered_json::object();
  out["outputDir"] = result.outputDir;
  out["docxPaths"] = text_list(result.docxPaths);
  out["pdfPaths"] = text_list(result.pdfPaths);
  out["pdfWarnings"] = text_list(result.pdfWarnings);
  return out;
}

ordered_json reply_json(const std::vector<ScannedDocument>& documents) {
  ordered_json out = ordered_json::array();
  for (const auto& doc : documents) {
    ordered_json item = ordered_json::object();
    item["fileName"] = doc.fileName;
    item["paragraphs"] = text_list(doc.paragraphs);
    out.push_back(std::move(item));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------
// Command bodies: each takes its decoded record and calls into the module that does the work.
// ---------------------------------------------------------------------------------------------------------

namespace {

// What a command may use besides its arguments: the page's events and, for the update commands, the settings
// around them and the request to stop.
struct Call {
  const EventEmitter& emit;
  const updater_ops::UpdateHost* updates;  // set for the update commands
  std::stop_token stop;
};

// -- Data folder, workspace file, backups (storage).
Result<std::string> get_data_dir_body(const NoArgs&) { return storage::get_data_dir(); }

Result<std::string> get_app_version_body(const NoArgs&) { return storage::get_app_version(); }

// The stored text as a JSON string, or null when nothing is stored. When the main file was not used (missing,
// blank, or set aside because it could not be read), the reply says so as an object:
// {"json": text or null, "fromBackup": bool, "setAside": [paths], "problem": text}.
Result<ordered_json> load_workspace_data_body(const NoArgs&) {
  auto loaded = storage::load_workspace();
  if (!loaded) return fail(loaded.error());
  if (!loaded->from_backup && loaded->set_aside.empty()) {
    return loaded->text ? ordered_json(std::move(*loaded->text)) : ordered_json(nullptr);
  }
  ordered_json out = ordered_json::object();
  out["json"] = loaded->text ? ordered_json(std::move(*loaded->text)) : ordered_json(nullptr);
  out["fromBackup"] = loaded->from_backup;
  out["setAside"] = text_list(loaded->set_aside);
  out["problem"] = loaded->problem;
  return out;
}

// A whole save is later than any save still arriving in parts: that one is dropped.
Status save_workspace_data_body(const SaveWorkspaceArgs& a) {
  storage::workspace_parted_save().discard();
  storage::workspace_parted_load().forget_prepared();
  return storage::save_workspace_data(a.json);
}

// A large workspace text arrives in parts (the page sends about a quarter of a million characters at a time),
// so that no single message holds the page or the program's main thread for long.
Result<std::string> begin_workspace_save_body(const NoArgs&) {
  return storage::workspace_parted_save().begin();
}

Status write_workspace_save_part_body(const SavePartArgs& a) {
  return storage::workspace_parted_save().append(a.saveId, a.index, a.text);
}

Status commit_workspace_save_body(const CommitSaveArgs& a) {
  storage::workspace_parted_load().forget_prepared();
  const auto saved = storage::workspace_parted_save().commit(a.saveId, a.parts);
  if (!saved) return fail(saved.error());
  return ok_status();
}

// A stored text too large for one answer goes to the page in parts: the begin reads and checks the stored
// files as load_workspace_data does and answers {"loadId": id or null when nothing is stored, "parts": n,
// "fromBackup": bool, "setAside": [paths], "problem": text}; each part is then asked for by its index.
Result<ordered_json> begin_workspace_load_body(const NoArgs&) {
  auto begun = storage::workspace_parted_load().begin();
  if (!begun) return fail(begun.error());
  ordered_json out = ordered_json::object();
  out["loadId"] = begun->id ? ordered_json(*begun->id) : ordered_json(nullptr);
  out["parts"] = begun->parts;
  out["fromBackup"] = begun->from_backup;
  out["setAside"] = text_list(begun->set_aside);
  out["problem"] = begun->problem;
  return out;
}

Result<std::string> read_workspace_load_part_body(const LoadPartArgs& a) {
  return storage::workspace_parted_load().part(a.loadId, a.index);
}

Status end_workspace_load_body(const LoadIdArgs& a) { return storage::workspace_parted_load().end(a.loadId); }

// A whole export is later than an export still arriving in parts: that one is dropped.
Result<std::string> export_backup_file_body(const ExportBackupArgs& a) {
  storage::backup_parted_export().discard();
  return storage::export_backup_file(a.path, a.json);
}

// A large backup text arrives in parts, as a large save does; the chosen file is written only at the commit.
Result<std::string> begin_backup_export_body(const PathArgs& a) {
  return storage::backup_parted_export().begin_file(a.path);
}

Status write_backup_export_part_body(const ExportPartArgs& a) {
  return storage::backup_parted_export().append(a.exportId, a.index, a.text);
}

Result<std::string> commit_backup_export_body(const CommitExportArgs& a) {
  return storage::backup_parted_export().commit(a.exportId, a.parts);
}

Result<std::string> import_backup_file_body(const PathArgs& a) { return storage::import_backup_file(a.path); }

// A backup file being restored goes to the page in parts, as a large stored workspace does: the begin reads
// and checks the file as import_backup_file does and answers {"importId": id, "parts": n}; each part is then
// asked for by its index, and the end lets the text go.
Result<ordered_json> begin_backup_import_body(const PathArgs& a) {
  auto begun = storage::backup_parted_import().begin_file(a.path);
  if (!begun) return fail(begun.error());
  ordered_json out = ordered_json::object();
  out["importId"] = begun->id ? ordered_json(*begun->id) : ordered_json(nullptr);
  out["parts"] = begun->parts;
  return out;
}

Result<std::string> read_backup_import_part_body(const ImportPartArgs& a) {
  return storage::backup_parted_import().part(a.importId, a.index);
}

Status end_backup_import_body(const ImportIdArgs& a) {
  return storage::backup_parted_import().end(a.importId);
}

// -- save_binary_file (output files).
Result<std::string> save_binary_file_body(const SaveBinaryArgs& a) {
  return output_files::save_binary_file(a.path, a.base64Data);
}

// -- save_bundle_files (output files).
Result<BundleResult> save_bundle_files_body(const SaveBundleArgs& a) {
  return output_files::save_bundle_files(a.dirPath, a.folderName, a.files, a.alsoPdf, a.keepDocx,
                                         office::convert_with_word);
}

// -- convert_docx_to_pdf (word automation).
Result<std::string> convert_docx_to_pdf_body(const ConvertDocxArgs& a) {
  return office::convert_docx_to_pdf(a.docxPath, a.pdfPath);
}

// -- open_docx_in_word (word automation).
Result<std::string> open_docx_in_word_body(const OpenDocxArgs& a) {
  return desktop::open_docx_in_word(a.base64Data, a.fileName);
}

// -- print_docx_with_word (word automation).
Result<std::string> print_docx_with_word_body(const PrintDocxArgs& a) {
  return printing::print_docx_with_word(a.base64Data, a.fileName, a.printerName, a.copies);
}

// -- detect_word_available (office detection). Never fails.
Result<bool> detect_word_available_body(const NoArgs&) { return office::detect_word_available(); }

// -- list_windows_printers (printer list).
Result<ordered_json> list_windows_printers_body(const NoArgs&) {
  auto printers = printing::list_windows_printers();
  if (!printers) return Error{printers.error()};
  return printing::to_json(*printers);
}

// -- open_path_in_explorer (file manager).
Status open_path_in_explorer_body(const PathArgs& a) { return desktop::open_path_in_explorer(a.path); }

// -- read_image_as_data_url (images).
Result<std::string> read_image_as_data_url_body(const PathArgs& a) {
  return output_files::read_image_as_data_url(a.path);
}

// -- scan_docx_folder (Word folder scan).
std::stop_source& long_commands_stop() {
  static std::stop_source source;
  return source;
}

Result<std::vector<ScannedDocument>> scan_docx_folder_body(const DirPathArgs& a) {
  return docx_scanner::scan_docx_folder(a.dirPath, {}, long_commands_stop().get_token());
}

// -- check_for_update (updates; runs on a worker thread).
Result<ordered_json> check_for_update_body(const UpdateArgs& a, const Call& call) {
  auto info = updater_ops::check_for_update(*call.updates, a.endpointUrl, call.stop);
  if (!info) return Error{info.error()};
  return updater_ops::to_json(*info);
}

// -- download_and_install_update (updates; runs on a worker thread, sends progress events).
Status download_and_install_update_body(const UpdateArgs& a, const Call& call) {
  return updater_ops::download_and_install_update(
      *call.updates, a.endpointUrl,
      [&](const updater_ops::UpdateProgress& p) { emit_update_progress(call.emit, p); }, call.stop);
}

// ---------------------------------------------------------------------------------------------------------
// The command table
// ---------------------------------------------------------------------------------------------------------

using Runner = Reply (*)(std::string_view name, const json& args, const Call& call);

using KeyList = std::vector<std::string_view> (*)();

struct Command {
  std::string_view name;
  bool async;
  Runner run;
  KeyList keys;
};

template <typename Args, auto Body>
Reply run(std::string_view name, const json& args, const Call& call) {
  auto decoded = decode_args<Args>(name, args);
  if (!decoded.ok()) return Reply::failure(decoded.error());
  if constexpr (std::is_invocable_v<decltype(Body), const Args&, const Call&>) {
    return to_reply(Body(decoded.value(), call));
  } else {
    return to_reply(Body(decoded.value()));
  }
}

constexpr std::array<Command, 30> kCommands = {{
    {"get_data_dir", false, run<NoArgs, get_data_dir_body>, keys_of<NoArgs>},
    {"get_app_version", false, run<NoArgs, get_app_version_body>, keys_of<NoArgs>},
    {"load_workspace_data", false, run<NoArgs, load_workspace_data_body>, keys_of<NoArgs>},
    {"save_workspace_data", false, run<SaveWorkspaceArgs, save_workspace_data_body>,
     keys_of<SaveWorkspaceArgs>},
    {"begin_workspace_save", false, run<NoArgs, begin_workspace_save_body>, keys_of<NoArgs>},
    {"write_workspace_save_part", false, run<SavePartArgs, write_workspace_save_part_body>,
     keys_of<SavePartArgs>},
    {"commit_workspace_save", false, run<CommitSaveArgs, commit_workspace_save_body>,
     keys_of<CommitSaveArgs>},
    {"begin_workspace_load", false, run<NoArgs, begin_workspace_load_body>, keys_of<NoArgs>},
    {"read_workspace_load_part", false, run<LoadPartArgs, read_workspace_load_part_body>,
     keys_of<LoadPartArgs>},
    {"end_workspace_load", false, run<LoadIdArgs, end_workspace_load_body>, keys_of<LoadIdArgs>},
    {"export_backup_file", false, run<ExportBackupArgs, export_backup_file_body>, keys_of<ExportBackupArgs>},
    {"begin_backup_export", false, run<PathArgs, begin_backup_export_body>, keys_of<PathArgs>},
    {"write_backup_export_part", false, run<ExportPartArgs, write_backup_export_part_body>,
     keys_of<ExportPartArgs>},
    {"commit_backup_export", false, run<CommitExportArgs, commit_backup_export_body>,
     keys_of<CommitExportArgs>},
    {"import_backup_file", false, run<PathArgs, import_backup_file_body>, keys_of<PathArgs>},
    {"begin_backup_import", false, run<PathArgs, begin_backup_import_body>, keys_of<PathArgs>},
    {"read_backup_import_part", false, run<ImportPartArgs, read_backup_import_part_body>,
     keys_of<ImportPartArgs>},
    {"end_backup_import", false, run<ImportIdArgs, end_backup_import_body>, keys_of<ImportIdArgs>},
    {"save_binary_file", false, run<SaveBinaryArgs, save_binary_file_body>, keys_of<SaveBinaryArgs>},
    {"save_bundle_files", false, run<SaveBundleArgs, save_bundle_files_body>, keys_of<SaveBundleArgs>},
    {"convert_docx_to_pdf", false, run<ConvertDocxArgs, convert_docx_to_pdf_body>, keys_of<ConvertDocxArgs>},
    {"open_docx_in_word", false, run<OpenDocxArgs, open_docx_in_word_body>, keys_of<OpenDocxArgs>},
    {"print_docx_with_word", false, run<PrintDocxArgs, print_docx_with_word_body>, keys_of<PrintDocxArgs>},
    {"detect_word_available", false, run<NoArgs, detect_word_available_body>, keys_of<NoArgs>},
    {"list_windows_printers", false, run<NoArgs, list_windows_printers_body>, keys_of<NoArgs>},
    {"open_path_in_explorer", false, run<PathArgs, open_path_in_explorer_body>, keys_of<PathArgs>},
    {"read_image_as_data_url", false, run<PathArgs, read_image_as_data_url_body>, keys_of<PathArgs>},
    {"scan_docx_folder", false, run<DirPathArgs, scan_docx_folder_body>, keys_of<DirPathArgs>},
    {"check_for_update", true, run<UpdateArgs, check_for_update_body>, keys_of<UpdateArgs>},
    {"download_and_install_update", true, run<UpdateArgs, download_and_install_update_body>,
     keys_of<UpdateArgs>},
}};

const Command* find_command(std::string_view name) {
  for (const auto& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

Reply run_guarded(const Command& c, const json& args, const Call& call) {
  try {
    return c.run(c.name, args, call);
  } catch (const std::bad_alloc&) {
    return Reply::failure(out_of_memory_text(c.name));
  } catch (const std::exception& e) {
    return Reply::failure(e.what());
  } catch (...) {
    return Reply::failure("unexpected failure in command " + std::string(c.name));
  }
}

}  // namespace

void stop_long_commands() { long_commands_stop().request_stop(); }

std::string out_of_memory_text(std::string_view command) {
  return "Không đủ bộ nhớ để hoàn tất lệnh " + std::string(command) + ".";
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> out;
  for (const auto& c : kCommands) out.push_back(c.name);
  return out;
}

std::optional<Reply> run_command(std::string_view name, const json& args, const EventEmitter& emit) {
  const Command* c = find_command(name);
  if (c == nullptr) return std::nullopt;
  return run_guarded(*c, args, Call{emit, &updater_ops::process_workers().host(), {}});
}

std::vector<std::pair<std::string_view, std::vector<std::string_view>>> command_keys() {
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> out;
  for (const auto& c : kCommands) out.emplace_back(c.name, c.keys());
  return out;
}

bool is_storage_command(std::string_view name) {
  static constexpr std::string_view kStorage[] = {"get_data_dir",
                                                  "get_app_version",
                                                  "load_workspace_data",
                                                  "save_workspace_data",
                                                  "begin_workspace_save",
                                                  "write_workspace_save_part",
                                                  "commit_workspace_save",
                                                  "begin_workspace_load",
                                                  "read_workspace_load_part",
                                                  "end_workspace_load",
                                                  "export_backup_file",
                                                  "begin_backup_export",
                                                  "write_backup_export_part",
                                                  "commit_backup_export",
                                                  "import_backup_file",
                                                  "begin_backup_import",
                                                  "read_backup_import_part",
                                                  "end_backup_import"};
  return std::find(std::begin(kStorage), std::end(kStorage), name) != std::end(kStorage);
}

bool is_async_command(std::string_view name) {
  const Command* c = find_command(name);
  return c != nullptr && c->async;
}

bool dispatch_command(std::string_view name, const json& args, const Responder& respond,
                      const EventEmitter& emit, updater_ops::UpdateWorkers* updates) {
  const Command* c = find_command(name);
  if (c == nullptr) return false;
  if (c->async) {
    // The whole request moves to a worker that its owner stops and joins; the call counts as handled at once.
    updater_ops::UpdateWorkers& workers = updates ? *updates : updater_ops::process_workers();
    const bool started =
        workers.start([c, args, respond, emit](const updater_ops::UpdateHost& host, std::stop_token stop) {
          respond(run_guarded(*c, args, Call{emit, &host, stop}));
        });
    if (!started) respond(Reply::failure("the program is closing"));
    return true;
  }
  respond(run_guarded(*c, args, Call{emit, nullptr, {}}));
  return true;
}

}  // namespace quenlar::dispatcher
