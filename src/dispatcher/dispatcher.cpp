#include "dispatcher/dispatcher.h"

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <type_traits>

#include "dispatcher/commands.h"
#include "docx_scanner/docx_scanner.h"
#include "output_files/desktop.h"
#include "output_files/images.h"
#include "output_files/output_files.h"
#include "powershell_services/powershell_services.h"
#include "storage/storage.h"
#include "word_automation/word_commands.h"

namespace quenlar::dispatcher {

using nlohmann::json;
using nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------------------------
// Argument decoding
// ---------------------------------------------------------------------------------------------------------

namespace {

// How a JSON value that was not what we expected is named in an argument error.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return v.get<bool>() ? "boolean true" : "boolean false";
    case json::value_t::number_unsigned:
    case json::value_t::number_integer:
      return "integer " + v.dump();
    case json::value_t::number_float:
      return "number " + v.dump();
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " element" : " elements");
    case json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

std::string wrong_type(const json& found, std::string_view expected) {
  return "invalid type: found " + describe(found) + ", expected " + std::string(expected);
}

constexpr std::string_view kBundleFileInput = "struct BundleFileInput";

// Reads one element of a `files` list in either of its two forms; returns the reason of a refusal.
std::optional<std::string> read_bundle_file(const json& element, BundleFileInput& out) {
  if (element.is_object()) {
    for (const auto& [key, target] : {std::pair<const char*, std::string*>{"fileName", &out.fileName},
                                      std::pair<const char*, std::string*>{"base64Data", &out.base64Data}}) {
      const auto it = element.find(key);
      if (it == element.end()) {
        return "missing field \"" + std::string(key) + "\" of " + std::string(kBundleFileInput);
      }
      if (!it->is_string()) return "field \"" + std::string(key) + "\": " + wrong_type(*it, "a string");
      *target = it->get<std::string>();
    }
    return std::nullopt;
  }
  if (element.is_array() && element.size() == 2) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (!element[i].is_string()) {
        return "item " + std::to_string(i) + " of " + std::string(kBundleFileInput) + ": " +
               wrong_type(element[i], "a string");
      }
    }
    out.fileName = element[0].get<std::string>();
    out.base64Data = element[1].get<std::string>();
    return std::nullopt;
  }
  return wrong_type(element, kBundleFileInput);
}

// Looks arguments up by exact key and remembers the first refusal. Each reader returns false once a refusal
// is recorded, so a chain of `&&` stops at the first bad argument.
class ArgReader {
 public:
  ArgReader(std::string_view command, const json& args) : command_(command), args_(args) {}

  bool text(const char* key, std::string& out) {
    const json* v = find(key);
    if (v == nullptr) return missing(key);
    if (!v->is_string()) return refuse(key, wrong_type(*v, "a string"));
    out = v->get<std::string>();
    return true;
  }

  bool optional_text(const char* key, std::optional<std::string>& out) {
    const json* v = find(key);
    if (v == nullptr || v->is_null()) {
      out.reset();
      return true;
    }
    if (!v->is_string()) return refuse(key, wrong_type(*v, "a string or null"));
    out = v->get<std::string>();
    return true;
  }

  bool boolean(const char* key, bool& out) {
    const json* v = find(key);
    if (v == nullptr) return missing(key);
    if (!v->is_boolean()) return refuse(key, wrong_type(*v, "a boolean"));
    out = v->get<bool>();
    return true;
  }

  // Whole numbers from 0 to 4,294,967,295 written without fraction or exponent (the JSON reader keeps such
  // numbers as integers); absent or null is none.
  bool optional_count(const char* key, std::optional<std::uint32_t>& out) {
    const json* v = find(key);
    if (v == nullptr || v->is_null()) {
      out.reset();
      return true;
    }
    const bool whole = v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0);
    if (!whole || v->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
      return refuse(key, wrong_type(*v, "an unsigned 32-bit integer"));
    }
    out = static_cast<std::uint32_t>(v->get<std::uint64_t>());
    return true;
  }

  bool bundle_files(const char* key, std::vector<BundleFileInput>& out) {
    const json* v = find(key);
    if (v == nullptr) return missing(key);
    if (!v->is_array()) return refuse(key, wrong_type(*v, "a list of " + std::string(kBundleFileInput)));
    out.clear();
    out.reserve(v->size());
    for (std::size_t i = 0; i < v->size(); ++i) {
      BundleFileInput file;
      if (auto reason = read_bundle_file((*v)[i], file))
        return refuse(key, "element " + std::to_string(i) + ": " + *reason);
      out.push_back(std::move(file));
    }
    return true;
  }

  Error error() const { return Error{error_}; }

 private:
  const json* find(const char* key) const {
    if (!args_.is_object()) return nullptr;
    const auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
  }

  bool missing(const char* key) {
    return refuse(key, "command " + std::string(command_) + " is missing required key " + key);
  }

  bool refuse(const char* key, const std::string& reason) {
    error_ = "invalid argument \"" + std::string(key) + "\" of command \"" + std::string(command_) +
             "\": " + reason;
    return false;
  }

  std::string_view command_;
  const json& args_;
  std::string error_;
};

}  // namespace

namespace {

// Runs `read` (a chain of ArgReader calls filling the record) and gives the record or the first refusal.
template <typename Args, typename Read>
Result<Args> decode_with(std::string_view command, const json& args, Read read) {
  ArgReader r(command, args);
  Args out;
  if (read(r, out)) return out;
  return r.error();
}

}  // namespace

template <>
Result<NoArgs> decode_args<NoArgs>(std::string_view, const json&) {
  return NoArgs{};
}

template <>
Result<SaveWorkspaceArgs> decode_args<SaveWorkspaceArgs>(std::string_view command, const json& args) {
  return decode_with<SaveWorkspaceArgs>(
      command, args, [](ArgReader& r, SaveWorkspaceArgs& o) { return r.text("json", o.json); });
}

template <>
Result<ExportBackupArgs> decode_args<ExportBackupArgs>(std::string_view command, const json& args) {
  return decode_with<ExportBackupArgs>(command, args, [](ArgReader& r, ExportBackupArgs& o) {
    return r.text("path", o.path) && r.text("json", o.json);
  });
}

template <>
Result<PathArgs> decode_args<PathArgs>(std::string_view command, const json& args) {
  return decode_with<PathArgs>(command, args,
                               [](ArgReader& r, PathArgs& o) { return r.text("path", o.path); });
}

template <>
Result<SaveBinaryArgs> decode_args<SaveBinaryArgs>(std::string_view command, const json& args) {
  return decode_with<SaveBinaryArgs>(command, args, [](ArgReader& r, SaveBinaryArgs& o) {
    return r.text("path", o.path) && r.text("base64Data", o.base64Data);
  });
}

template <>
Result<SaveBundleArgs> decode_args<SaveBundleArgs>(std::string_view command, const json& args) {
  return decode_with<SaveBundleArgs>(command, args, [](ArgReader& r, SaveBundleArgs& o) {
    return r.text("dirPath", o.dirPath) && r.optional_text("folderName", o.folderName) &&
           r.bundle_files("files", o.files) && r.boolean("alsoPdf", o.alsoPdf) &&
           r.boolean("keepDocx", o.keepDocx);
  });
}

template <>
Result<ConvertDocxArgs> decode_args<ConvertDocxArgs>(std::string_view command, const json& args) {
  return decode_with<ConvertDocxArgs>(command, args, [](ArgReader& r, ConvertDocxArgs& o) {
    return r.text("docxPath", o.docxPath) && r.text("pdfPath", o.pdfPath);
  });
}

template <>
Result<OpenDocxArgs> decode_args<OpenDocxArgs>(std::string_view command, const json& args) {
  return decode_with<OpenDocxArgs>(command, args, [](ArgReader& r, OpenDocxArgs& o) {
    return r.text("base64Data", o.base64Data) && r.text("fileName", o.fileName);
  });
}

template <>
Result<PrintDocxArgs> decode_args<PrintDocxArgs>(std::string_view command, const json& args) {
  return decode_with<PrintDocxArgs>(command, args, [](ArgReader& r, PrintDocxArgs& o) {
    return r.text("base64Data", o.base64Data) && r.text("fileName", o.fileName) &&
           r.optional_text("printerName", o.printerName) && r.optional_count("copies", o.copies);
  });
}

template <>
Result<DirPathArgs> decode_args<DirPathArgs>(std::string_view command, const json& args) {
  return decode_with<DirPathArgs>(command, args,
                                  [](ArgReader& r, DirPathArgs& o) { return r.text("dirPath", o.dirPath); });
}

template <>
Result<UpdateArgs> decode_args<UpdateArgs>(std::string_view command, const json& args) {
  return decode_with<UpdateArgs>(command, args, [](ArgReader& r, UpdateArgs& o) {
    return r.optional_text("endpointUrl", o.endpointUrl);
  });
}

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

Result<std::optional<std::string>> load_workspace_data_body(const NoArgs&) {
  return storage::load_workspace_data();
}

Status save_workspace_data_body(const SaveWorkspaceArgs& a) { return storage::save_workspace_data(a.json); }

Result<std::string> export_backup_file_body(const ExportBackupArgs& a) {
  return storage::export_backup_file(a.path, a.json);
}

Result<std::string> import_backup_file_body(const PathArgs& a) { return storage::import_backup_file(a.path); }

// -- save_binary_file (output files).
Result<std::string> save_binary_file_body(const SaveBinaryArgs& a) {
  return output_files::save_binary_file(a.path, a.base64Data);
}

// -- save_bundle_files (output files).
Result<BundleResult> save_bundle_files_body(const SaveBundleArgs& a) {
  return output_files::save_bundle_files(a.dirPath, a.folderName, a.files, a.alsoPdf, a.keepDocx,
                                         word_automation::convert_with_word);
}

// -- convert_docx_to_pdf (word automation).
Result<std::string> convert_docx_to_pdf_body(const ConvertDocxArgs& a) {
  return word_automation::convert_docx_to_pdf(a.docxPath, a.pdfPath);
}

// -- open_docx_in_word (word automation).
Result<std::string> open_docx_in_word_body(const OpenDocxArgs& a) {
  return word_automation::open_docx_in_word(a.base64Data, a.fileName);
}

// -- print_docx_with_word (word automation).
Result<std::string> print_docx_with_word_body(const PrintDocxArgs& a) {
  return word_automation::print_docx_with_word(a.base64Data, a.fileName, a.printerName, a.copies);
}

// -- detect_word_available (office detection). Never fails.
Result<bool> detect_word_available_body(const NoArgs&) {
  return powershell_services::detect_word_available();
}

// -- list_windows_printers (printer list).
Result<ordered_json> list_windows_printers_body(const NoArgs&) {
  auto printers = powershell_services::list_windows_printers();
  if (!printers) return Error{printers.error()};
  return powershell_services::to_json(*printers);
}

// -- open_path_in_explorer (file manager).
Status open_path_in_explorer_body(const PathArgs& a) { return output_files::open_path_in_explorer(a.path); }

// -- read_image_as_data_url (images).
Result<std::string> read_image_as_data_url_body(const PathArgs& a) {
  return output_files::read_image_as_data_url(a.path);
}

// -- scan_docx_folder (Word folder scan).
Result<std::vector<ScannedDocument>> scan_docx_folder_body(const DirPathArgs& a) {
  return docx_scanner::scan_docx_folder(a.dirPath);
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
      *call.updates, a.endpointUrl, [&](const updater_ops::UpdateProgress& p) { emit_update_progress(call.emit, p); },
      call.stop);
}

// ---------------------------------------------------------------------------------------------------------
// The command table
// ---------------------------------------------------------------------------------------------------------

using Runner = Reply (*)(std::string_view name, const json& args, const Call& call);

struct Command {
  std::string_view name;
  bool async;
  Runner run;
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

constexpr std::array<Command, 18> kCommands = {{
    {"get_data_dir", false, run<NoArgs, get_data_dir_body>},
    {"get_app_version", false, run<NoArgs, get_app_version_body>},
    {"load_workspace_data", false, run<NoArgs, load_workspace_data_body>},
    {"save_workspace_data", false, run<SaveWorkspaceArgs, save_workspace_data_body>},
    {"export_backup_file", false, run<ExportBackupArgs, export_backup_file_body>},
    {"import_backup_file", false, run<PathArgs, import_backup_file_body>},
    {"save_binary_file", false, run<SaveBinaryArgs, save_binary_file_body>},
    {"save_bundle_files", false, run<SaveBundleArgs, save_bundle_files_body>},
    {"convert_docx_to_pdf", false, run<ConvertDocxArgs, convert_docx_to_pdf_body>},
    {"open_docx_in_word", false, run<OpenDocxArgs, open_docx_in_word_body>},
    {"print_docx_with_word", false, run<PrintDocxArgs, print_docx_with_word_body>},
    {"detect_word_available", false, run<NoArgs, detect_word_available_body>},
    {"list_windows_printers", false, run<NoArgs, list_windows_printers_body>},
    {"open_path_in_explorer", false, run<PathArgs, open_path_in_explorer_body>},
    {"read_image_as_data_url", false, run<PathArgs, read_image_as_data_url_body>},
    {"scan_docx_folder", false, run<DirPathArgs, scan_docx_folder_body>},
    {"check_for_update", true, run<UpdateArgs, check_for_update_body>},
    {"download_and_install_update", true, run<UpdateArgs, download_and_install_update_body>},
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
  } catch (const std::exception& e) {
    return Reply::failure(e.what());
  } catch (...) {
    return Reply::failure("unexpected failure in command " + std::string(c.name));
  }
}

}  // namespace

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
    const bool started = workers.start([c, args, respond, emit](const updater_ops::UpdateHost& host,
                                                                std::stop_token stop) {
      respond(run_guarded(*c, args, Call{emit, &host, stop}));
    });
    if (!started) respond(Reply::failure("the program is closing"));
    return true;
  }
  respond(run_guarded(*c, args, Call{emit, nullptr, {}}));
  return true;
}

}  // namespace quenlar::dispatcher
