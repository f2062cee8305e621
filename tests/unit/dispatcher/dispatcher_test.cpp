/*
 * Drives the dispatcher's command table from outside: which names exist, which are storage or
 * asynchronous, how arguments are decoded or refused, and how replies become envelope text. The
 * call helper pushes one command through dispatch_command and collects its single reply, while
 * run_command is used where the optional reply itself is checked. The storage test points
 * XDG_DATA_HOME at a temporary folder and walks saves, loads, backups and their parted begin, part
 * and commit or end sessions in one fixed order, because each step reads what the one before left
 * on disk or in the open sessions. The memory test runs in a child process, so its address-space
 * limit stays there.
 */
#include "dispatcher/dispatcher.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "../common/temp_dir.h"
#include "dispatcher/commands.h"

namespace quenlar::dispatcher {
namespace {

using nlohmann::json;

// Runs one call through dispatch_command and returns its envelope, or "unhandled" when the name is unknown.
std::string call(std::string_view name, const json& args) {
  // Counts reply invocations so the checks below can tell a missing or doubled answer from a
  // single one.
  int answers = 0;
  std::string envelope;
  const bool handled = dispatch_command(
      name, args,
      [&](Reply r) {
        ++answers;
        envelope = r.envelope();
      },
      [](const std::string&, const json&) {});
  // An unknown name must leave the reply callback untouched; the fixed word lets tests compare
  // with a plain string.
  if (!handled) {
    EXPECT_EQ(answers, 0);
    return "unhandled";
  }
  // A handled synchronous command must have answered exactly once by the time dispatch_command
  // returns, so the envelope is already filled in here.
  EXPECT_EQ(answers, 1) << name;
  return envelope;
}

// The table's order is part of what is checked: the vector comparison fails if a name is missing,
// extra or moved, and only the two update commands may report as asynchronous.
TEST(CommandTable, HoldsExactlyTheProgramsNames) {
  const std::vector<std::string_view> expected = {"get_data_dir",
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
                                                  "end_backup_import",
                                                  "save_binary_file",
                                                  "save_bundle_files",
                                                  "convert_docx_to_pdf",
                                                  "open_docx_in_word",
                                                  "print_docx_with_word",
                                                  "detect_word_available",
                                                  "list_windows_printers",
                                                  "open_path_in_explorer",
                                                  "read_image_as_data_url",
                                                  "scan_docx_folder",
                                                  "check_for_update",
                                                  "download_and_install_update"};
  EXPECT_EQ(command_names(), expected);
  for (auto name : expected) {
    EXPECT_EQ(is_async_command(name), name == "check_for_update" || name == "download_and_install_update");
  }
}

TEST(CommandTable, NamesMatchExactly) {
  // Each probe differs from a real name only by case, surrounding spaces, emptiness or a trailing
  // NUL byte; the last view is 16 bytes, the 15 letters of get_app_version plus the NUL, so a
  // match would show the lookup folds, trims or stops at NUL.
  for (std::string_view name : std::initializer_list<std::string_view>{
           "Get_app_version", "get_app_version ", " get_app_version", "GET_APP_VERSION", "", "dialog:open",
           std::string_view("get_app_version\0", 16)}) {
    EXPECT_EQ(call(name, json::object()), "unhandled") << name;
  }
  EXPECT_EQ(call("get_app_version", json::object()), R"({"ok":true,"value":"1.3.0"})");
  // A command without arguments also takes null or members it does not know.
  EXPECT_EQ(call("get_app_version", nullptr), R"({"ok":true,"value":"1.3.0"})");
  EXPECT_EQ(call("get_app_version", json{{"extra", 1}}), R"({"ok":true,"value":"1.3.0"})");
}

// Every refusal names the argument and the command; the body never runs, so the text is the decoder's.
TEST(ArgumentDecoding, RefusalsNameTheKeyAndTheCommand) {
  const json file = {{"fileName", "a.docx"}, {"base64Data", "UEs="}};
  const json bundle = {{"dirPath", "/o"},
                       {"folderName", "HoSo"},
                       {"files", json::array({file})},
                       {"alsoPdf", false},
                       {"keepDocx", true}};
  const json print = {{"base64Data", "UEs="}, {"fileName", "a.docx"}};
  // These helpers copy the base call and set, replace or drop one member, so each case differs
  // from a valid call in one place.
  const auto with = [](json base, const std::string& key, json value) {
    base[key] = std::move(value);
    return base;
  };
  const auto without = [](json base, const std::string& key) {
    base.erase(key);
    return base;
  };
  struct Case {
    const char* command;
    json args;
    const char* key;     // the argument named in the refusal
    const char* reason;  // a piece of the reason
  };
  // Each case spoils one argument of an otherwise valid call; the array form of a file takes
  // exactly two elements, "item 1" is the zero-based second one, copies written as 2.0 or 2e0 is
  // refused though whole, and 4294967296 is one past the unsigned 32-bit range.
  const Case cases[] = {
      {"save_bundle_files", without(bundle, "keepDocx"), "keepDocx", "missing required key keepDocx"},
      {"save_bundle_files", json::object(), "dirPath", "missing required key dirPath"},  // first in order
      {"save_bundle_files", with(bundle, "files", "x"), "files",
       "found a string, expected a list of struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", nullptr), "files", "found null"},
      {"save_bundle_files", with(bundle, "files", json::array({file, json::array({"a.docx"})})), "files",
       "element 1: invalid type: found an array of 1 element, expected struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", json::array({json::array({"a", "b", "c"})})), "files",
       "an array of 3 elements, expected struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", json::array({{{"fileName", "a"}}})), "files",
       "missing field \"base64Data\" of struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", json::array({{{"fileName", 1}, {"base64Data", ""}}})),
       "files", "field \"fileName\": invalid type: found integer 1, expected a string"},
      {"save_bundle_files", with(bundle, "files", json::array({json::array({"a", 2})})), "files",
       "item 1 of struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", json::array({"a.docx"})), "files",
       "found a string, expected struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", json::array({true})), "files",
       "expected struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "files", json::array({nullptr})), "files",
       "found null, expected struct BundleFileInput"},
      {"save_bundle_files", with(bundle, "folderName", 3), "folderName", "expected a string or null"},
      {"save_bundle_files", with(bundle, "alsoPdf", "true"), "alsoPdf", "found a string, expected a boolean"},
      {"save_bundle_files", with(bundle, "keepDocx", 1), "keepDocx", "found integer 1, expected a boolean"},
      {"print_docx_with_word", with(print, "copies", -1), "copies",
       "found integer -1, expected an unsigned 32-bit integer"},
      {"print_docx_with_word", with(print, "copies", 2.5), "copies", "found number 2.5"},
      {"print_docx_with_word", with(print, "copies", json::parse("2.0")), "copies", "found number 2.0"},
      {"print_docx_with_word", with(print, "copies", json::parse("2e0")), "copies", "found number"},
      {"print_docx_with_word", with(print, "copies", "3"), "copies", "found a string"},
      {"print_docx_with_word", with(print, "copies", 4294967296ull), "copies", "found integer 4294967296"},
      {"print_docx_with_word", with(print, "printerName", 5), "printerName",
       "found integer 5, expected a string or null"},
      {"print_docx_with_word", without(print, "fileName"), "fileName", "missing required key fileName"},
      {"save_workspace_data", {{"json", {{"a", 1}}}}, "json", "found an object, expected a string"},
      {"save_workspace_data", {{"json", nullptr}}, "json", "found null, expected a string"},
      {"save_workspace_data", {{"JSON", "{}"}}, "json", "missing required key json"},
      {"export_backup_file", {{"json", "{}"}}, "path", "missing"},
      {"export_backup_file", {{"path", "/x"}}, "json", "missing"},
      {"import_backup_file", {{"path", false}}, "path", "found boolean false"},
      {"save_binary_file", {{"path", "/x"}}, "base64Data", "missing"},
      {"convert_docx_to_pdf", {{"docxPath", "/a.docx"}}, "pdfPath", "missing"},
      {"open_docx_in_word", {{"base64Data", ""}}, "fileName", "missing"},
      {"open_path_in_explorer", json::object(), "path", "missing"},
      {"read_image_as_data_url", {{"path", json::array()}}, "path", "found an array of 0 elements"},
      {"scan_docx_folder", {{"dirPath", nullptr}}, "dirPath", "found null"},
      {"check_for_update", {{"endpointUrl", 7}}, "endpointUrl", "expected a string or null"},
  };
  // Every case names a known command, so a reply must come back, and it must be a failure.
  for (const auto& c : cases) {
    const auto reply = run_command(c.command, c.args, {});
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok) << c.command << " " << c.args.dump();
    // The head is fixed, for example invalid argument "copies" of command "print_docx_with_word":
    // followed by the decoder's reason; rfind at position 0 is a starts-with test.
    const std::string head =
        std::string("invalid argument \"") + c.key + "\" of command \"" + c.command + "\": ";
    EXPECT_EQ(reply->error.rfind(head, 0), 0u) << reply->error;
    EXPECT_NE(reply->error.find(c.reason), std::string::npos) << reply->error;
  }
}

TEST(ArgumentDecoding, AcceptedFormsGiveTheSameRecords) {
  // The object form may carry members the decoder does not know; the array form gives fileName and
  // base64Data by position.
  const json object_form = {{"base64Data", "UEs="}, {"fileName", "a.docx"}, {"extra", 1}};
  const json array_form = {"a.docx", "UEs="};
  // Null leaves folderName empty, while an empty string still counts as given, so has_value
  // follows is_string in both rounds.
  for (const json& folder : {json(nullptr), json("")}) {
    json args = {{"dirPath", "/o"},
                 {"files", json::array({object_form, array_form})},
                 {"alsoPdf", true},
                 {"keepDocx", false},
                 {"folderName", folder}};
    const auto r = decode_args<SaveBundleArgs>("save_bundle_files", args);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->folderName.has_value(), folder.is_string());
    ASSERT_EQ(r->files.size(), 2u);
    for (const auto& f : r->files) {
      EXPECT_EQ(f.fileName, "a.docx");
      EXPECT_EQ(f.base64Data, "UEs=");
    }
    EXPECT_TRUE(r->alsoPdf);
    EXPECT_FALSE(r->keepDocx);
  }
  // An empty files list is accepted, and folderName may be left out entirely.
  const auto empty = decode_args<SaveBundleArgs>(
      "save_bundle_files",
      {{"dirPath", "/"}, {"files", json::array()}, {"alsoPdf", false}, {"keepDocx", false}});
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_FALSE(empty->folderName.has_value());
  EXPECT_TRUE(empty->files.empty());

  struct Count {
    json value;
    std::optional<std::uint32_t> decoded;
  };
  // 0 and 4294967295, the largest unsigned 32-bit value, both decode; null, like leaving copies
  // out below, gives no count.
  for (const auto& c :
       {Count{0, 0u}, Count{4294967295ull, 4294967295u}, Count{3, 3u}, Count{nullptr, std::nullopt}}) {
    const auto r = decode_args<PrintDocxArgs>(
        "print_docx_with_word",
        {{"base64Data", "x"}, {"fileName", "f"}, {"printerName", nullptr}, {"copies", c.value}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->copies, c.decoded);
    EXPECT_FALSE(r->printerName.has_value());
  }
  const auto absent =
      decode_args<PrintDocxArgs>("print_docx_with_word", {{"base64Data", "x"}, {"fileName", "f"}});
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->copies.has_value());
}

TEST(Replies, RecordsAreCompactOrderedAndListsNeverNull) {
  // Members come out in the record's declared order with no spaces, and empty lists are written as
  // [] rather than null.
  EXPECT_EQ(reply_json(BundleResult{"/out", {}, {}, {}}).dump(),
            R"({"outputDir":"/out","docxPaths":[],"pdfPaths":[],"pdfWarnings":[]})");
  EXPECT_EQ(
      reply_json(BundleResult{"/o", {"/o/a.docx", "/o/b.docx"}, {"/o/a.pdf"}, {"Lỗi"}}).dump(),
      R"({"outputDir":"/o","docxPaths":["/o/a.docx","/o/b.docx"],"pdfPaths":["/o/a.pdf"],"pdfWarnings":["Lỗi"]})");
  EXPECT_EQ(reply_json(std::vector<ScannedDocument>{}).dump(), "[]");
  EXPECT_EQ(
      reply_json(std::vector<ScannedDocument>{{"b.docx", {}}, {"a.docx", {"Điều 1", "x\"y"}}}).dump(),
      R"([{"fileName":"b.docx","paragraphs":[]},{"fileName":"a.docx","paragraphs":["Điều 1","x\"y"]}])");
  // A plain success status and an empty optional both give a null value, while false stays a
  // boolean false.
  EXPECT_EQ(to_reply(Status(ok_status())).envelope(), R"({"ok":true,"value":null})");
  EXPECT_EQ(to_reply(Result<bool>(false)).envelope(), R"({"ok":true,"value":false})");
  EXPECT_EQ(to_reply(Result<std::optional<std::string>>(std::nullopt)).envelope(),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(to_reply(Result<BundleResult>(BundleResult{"d", {}, {}, {}})).envelope(),
            R"({"ok":true,"value":{"outputDir":"d","docxPaths":[],"pdfPaths":[],"pdfWarnings":[]}})");
  // A body's error text reaches the page character for character.
  const std::string text = "Lỗi ghi tệp tạm: No space left on device \"quoted\"\n\ttab";
  // Comparing parsed JSON checks that the quotes, newline and tab survive escaping and that no
  // prefix is added to the body's message.
  const Reply failure = to_reply(Result<std::string>(fail(text)));
  EXPECT_EQ(json::parse(failure.envelope()), (json{{"ok", false}, {"error", text}}));
  // A byte that is not valid UTF-8 becomes U+FFFD, written EF BF BD in UTF-8, instead of breaking
  // the envelope.
  EXPECT_EQ(Reply::failure("bad \xFF byte").envelope(), "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD byte\"}");
}

// Whatever this machine has installed, the detection must succeed and carry a boolean rather than
// fail.
TEST(CommandTable, UnavailableAndNeverFailingCommands) {
  const json word = json::parse(call("detect_word_available", json::object()));
  EXPECT_EQ(word["ok"], true);
  EXPECT_TRUE(word["value"].is_boolean());
}

TEST(CommandTable, UpdateCommandsAnswerFromAWorkerThread) {
  // An endpointUrl of 42 is refused by the decoder, so only the hand-off is exercised; even that
  // refusal must arrive from another thread.
  for (const char* name : {"check_for_update", "download_and_install_update"}) {
    std::promise<std::pair<std::thread::id, Reply>> answered;
    auto future = answered.get_future();
    // The promise receives both the reply and the id of the thread that sent it.
    const bool handled = dispatch_command(
        name, {{"endpointUrl", 42}},
        [&](Reply r) {
          answered.set_value({std::this_thread::get_id(), std::move(r)});
        },
        [](const std::string&, const json&) {});
    EXPECT_TRUE(handled);
    // The ten-second bound turns a reply that never comes into a failure instead of a hang.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto [thread, reply] = future.get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find("\"endpointUrl\" of command \"" + std::string(name) + "\""),
              std::string::npos);
  }
}

// The storage commands end to end through the table, in their own data folder.
TEST(StorageCommands, RoundTripThroughTheTable) {
  tests::TempDir tmp;
  // The old value is kept so it can be put back at the end; pointing the variable at the temporary
  // folder puts the data folder at tmp/QuenlarStudio.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  const std::string dir = tmp / "QuenlarStudio";

  EXPECT_EQ(call("get_data_dir", json::object()), (json{{"ok", true}, {"value", dir}}.dump()));
  // Before any save nothing is stored, and the load answers success with a null value, not an
  // error.
  EXPECT_EQ(call("load_workspace_data", json::object()), R"({"ok":true,"value":null})");
  const std::string workspace = "{\n  \"theme\": \"dark\",\n  \"tên\": \"Hợp đồng\"\n}";
  EXPECT_EQ(call("save_workspace_data", {{"json", workspace}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(json::parse(call("load_workspace_data", json::object()))["value"], workspace);

  // The test never creates the out folder, so the export has to make the parent folder itself.
  const std::string target = tmp / "out/QuenlarStudio_Backup_2026-01-02.json";
  EXPECT_EQ(json::parse(call("export_backup_file", {{"path", target}, {"json", workspace}}))["value"],
            target);
  EXPECT_EQ(json::parse(call("import_backup_file", {{"path", target}}))["value"], workspace);
  // A missing file fails with the fixed backup-read phrase followed by the system's own wording in
  // parentheses.
  EXPECT_EQ(json::parse(call("import_backup_file", {{"path", tmp / "none.json"}})),
            (json{{"ok", false},
                  {"error",
                   "Lỗi đọc tệp sao lưu: không tìm thấy tệp hoặc thư mục này (No such file or directory)"}}));

  // The same restore in parts: the begin reads and checks the file as the whole import does and holds its
  // text, the parts carry it, the end lets it go; a file that cannot be read fails the begin with the same
  // text.
  const json import_begun = json::parse(call("begin_backup_import", {{"path", target}}));
  ASSERT_EQ(import_begun["ok"], true) << import_begun;
  EXPECT_EQ(import_begun["value"]["parts"], 1);
  const std::string import_id = import_begun["value"]["importId"];
  // Import ids are 32 characters; a second begin hands out a fresh id and closes the first, whose
  // read is then refused.
  EXPECT_EQ(import_id.size(), 32u);
  EXPECT_NE(json::parse(call("begin_backup_import", {{"path", target}}))["value"]["importId"], import_id);
  EXPECT_EQ(
      json::parse(call("read_backup_import_part", {{"importId", import_id}, {"index", 0}})),
      (json{{"ok", false},
            {"error",
             "Lỗi đọc tệp sao lưu: lượt đọc theo phần này không còn mở (đã có lượt đọc mới hơn, hoặc lượt "
             "này đã kết thúc)"}}));
  // The begin above closed import_id, so this opens the session the following reads use.
  const std::string held_import =
      json::parse(call("begin_backup_import", {{"path", target}}))["value"]["importId"];
  // The small backup fits in one part, index 0; index 1 is past the end and is refused with the
  // part count in the text.
  EXPECT_EQ(json::parse(call("read_backup_import_part", {{"importId", held_import}, {"index", 0}}))["value"],
            workspace);
  EXPECT_EQ(json::parse(call("read_backup_import_part", {{"importId", held_import}, {"index", 1}}))["error"],
            "Lỗi đọc tệp sao lưu: phần 1 không có (dữ liệu có 1 phần)");
  // The workspace's own load is not the restore's: an id of one names nothing in the other.
  EXPECT_EQ(json::parse(call("read_workspace_load_part", {{"loadId", held_import}, {"index", 0}}))["ok"],
            false);
  // End releases the held text, and any later read of that id fails.
  EXPECT_EQ(call("end_backup_import", {{"importId", held_import}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(json::parse(call("read_backup_import_part", {{"importId", held_import}, {"index", 0}}))["ok"],
            false);
  EXPECT_EQ(json::parse(call("begin_backup_import", {{"path", tmp / "none.json"}})),
            (json{{"ok", false},
                  {"error",
                   "Lỗi đọc tệp sao lưu: không tìm thấy tệp hoặc thư mục này (No such file or directory)"}}));

  // A large text in parts; a whole save meanwhile is the later one, and the parted save it overtook is
  // refused.
  const json begun = json::parse(call("begin_workspace_save", json::object()));
  ASSERT_EQ(begun["ok"], true);
  const std::string id = begun["value"];
  // The parts are held and only on commit, given the part count, joined as 0 then 1 to replace the
  // stored workspace.
  EXPECT_EQ(call("write_workspace_save_part",
                 {{"saveId", id}, {"index", 0}, {"text", "{\n  \"theme\": \"light\",\n  \"tên\": "}}),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(call("write_workspace_save_part", {{"saveId", id}, {"index", 1}, {"text", "\"Hợp đồng\"\n}"}}),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(call("commit_workspace_save", {{"saveId", id}, {"parts", 2}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(json::parse(call("load_workspace_data", json::object()))["value"],
            "{\n  \"theme\": \"light\",\n  \"tên\": \"Hợp đồng\"\n}");
  // A parted save begun before a whole save is overtaken by it: its commit fails and the stored
  // text stays the whole save's.
  const std::string overtaken = json::parse(call("begin_workspace_save", json::object()))["value"];
  EXPECT_EQ(call("write_workspace_save_part", {{"saveId", overtaken}, {"index", 0}, {"text", "{}"}}),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(call("save_workspace_data", {{"json", workspace}}), R"({"ok":true,"value":null})");
  EXPECT_EQ(json::parse(call("commit_workspace_save", {{"saveId", overtaken}, {"parts", 1}}))["ok"], false);
  EXPECT_EQ(json::parse(call("load_workspace_data", json::object()))["value"], workspace);
  // A saveId given as a number is refused by the decoder.
  EXPECT_EQ(
      json::parse(call("write_workspace_save_part", {{"saveId", 7}, {"index", 0}, {"text", "{}"}}))["ok"],
      false);

  // A main file cut short is set aside and the backup is given, with a word on what happened.
  EXPECT_EQ(call("save_workspace_data", {{"json", workspace}}), R"({"ok":true,"value":null})");
  // The main file is cut short, so loading it fails and the stored backup is used instead.
  std::ofstream(dir + "/workspace.json") << "{\"contracts\":[";
  // On recovery the load's value changes from a plain string to a record holding the text,
  // fromBackup, the set-aside paths and the problem text.
  const json restored = json::parse(call("load_workspace_data", json::object()))["value"];
  EXPECT_EQ(restored["json"], workspace);
  EXPECT_EQ(restored["fromBackup"], true);
  ASSERT_EQ(restored["setAside"].size(), 1u);
  // The unreadable file is moved aside under a workspace.unreadable- prefix; the rest of the name
  // is not pinned.
  EXPECT_EQ(restored["setAside"][0].get<std::string>().rfind(dir + "/workspace.unreadable-", 0), 0u);
  EXPECT_EQ(restored["problem"], "Lỗi đọc dữ liệu chính: the file is not a complete JSON object");

  // The same load in parts: the begin tells what loading found, the parts carry the text, the end lets it go.
  std::ofstream(dir + "/workspace.json") << "{\"contracts\":[";
  // The load above moved the broken file aside, so it is written again first to make the parted
  // load hit the same recovery.
  const json begun_load = json::parse(call("begin_workspace_load", json::object()));
  ASSERT_EQ(begun_load["ok"], true) << begun_load;
  const json facts = begun_load["value"];
  // The begin reports the same facts as the whole load plus the part count and loadId; the text
  // itself comes only from read_workspace_load_part.
  EXPECT_EQ(facts["parts"], 1);
  EXPECT_EQ(facts["fromBackup"], true);
  ASSERT_EQ(facts["setAside"].size(), 1u);
  EXPECT_EQ(facts["setAside"][0].get<std::string>().rfind(dir + "/workspace.unreadable-", 0), 0u);
  EXPECT_EQ(facts["problem"], "Lỗi đọc dữ liệu chính: the file is not a complete JSON object");
  const std::string load_id = facts["loadId"];
  EXPECT_EQ(json::parse(call("read_workspace_load_part", {{"loadId", load_id}, {"index", 0}}))["value"],
            workspace);
  EXPECT_EQ(call("end_workspace_load", {{"loadId", load_id}}), R"({"ok":true,"value":null})");
  // After end, the id can neither be read nor ended again; a negative index, a numeric loadId and
  // a missing loadId are refused as well.
  for (const auto& [name, args] : std::vector<std::pair<const char*, json>>{
           {"read_workspace_load_part", {{"loadId", load_id}, {"index", 0}}},
           {"end_workspace_load", {{"loadId", load_id}}},
           {"read_workspace_load_part", {{"loadId", "x"}, {"index", -1}}},
           {"read_workspace_load_part", {{"loadId", 3}, {"index", 0}}},
           {"end_workspace_load", json::object()}}) {
    EXPECT_EQ(json::parse(call(name, args))["ok"], false) << name << args;
  }
  // Nothing stored: no load id and no parts.
  std::filesystem::remove_all(dir);
  // With the data folder gone there is nothing to load: loadId is null, parts is 0, and no backup,
  // set-aside file or problem is reported.
  EXPECT_EQ(call("begin_workspace_load", json::object()),
            R"({"ok":true,"value":{"loadId":null,"parts":0,"fromBackup":false,"setAside":[],"problem":""}})");

  // A backup export in parts, written at the chosen path on the commit, which answers with it.
  const std::string parted = tmp / "out/parted.json";
  // The commit writes the joined parts to the path given at the begin and answers with that path.
  const json export_begun = json::parse(call("begin_backup_export", {{"path", parted}}));
  ASSERT_EQ(export_begun["ok"], true) << export_begun;
  const std::string export_id = export_begun["value"];
  EXPECT_EQ(call("write_backup_export_part", {{"exportId", export_id}, {"index", 0}, {"text", "{\"tên\":"}}),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(call("write_backup_export_part", {{"exportId", export_id}, {"index", 1}, {"text", "\"Hợp\"}"}}),
            R"({"ok":true,"value":null})");
  // Parts are held until the commit, so the target file does not exist yet.
  EXPECT_FALSE(tests::exists(parted));
  EXPECT_EQ(json::parse(call("commit_backup_export", {{"exportId", export_id}, {"parts", 2}}))["value"],
            parted);
  EXPECT_EQ(tests::read_all(parted), "{\"tên\":\"Hợp\"}");
  // A committed id is used up, so committing it again fails.
  EXPECT_EQ(json::parse(call("commit_backup_export", {{"exportId", export_id}, {"parts", 2}}))["ok"], false);
  // A whole export meanwhile is the later one: the export in parts it overtook is refused.
  const std::string overtaken_export = json::parse(call("begin_backup_export", {{"path", parted}}))["value"];
  // The whole export after the begin overtakes it; the refused commit, even with 0 parts, leaves
  // the whole export's {} in place.
  EXPECT_EQ(json::parse(call("export_backup_file", {{"path", parted}, {"json", "{}"}}))["ok"], true);
  EXPECT_EQ(json::parse(call("commit_backup_export", {{"exportId", overtaken_export}, {"parts", 0}}))["ok"],
            false);
  EXPECT_EQ(tests::read_all(parted), "{}");

  // XDG_DATA_HOME is put back as it was, or unset when it was not set before.
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
}

// A reply too large for the memory that is left is still answered, with a failure.
TEST(Replies, AnEnvelopeThatCannotBeBuiltBecomesAFailure) {
  // EXPECT_EXIT runs the block in a child process, so the limit stays there; the reply holds 64
  // MiB of text and the limit is the current size from /proc/self/statm plus 16 MiB, so envelope()
  // cannot get room for another copy and must return kReplyTooLargeEnvelope, and _Exit reports
  // which happened without running destructors.
  EXPECT_EXIT(
      {
        const Reply big = Reply::success(std::string(64u << 20, 'x'));
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        // Room for what is there, not for a second copy of the text.
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        const std::string text = big.envelope();
        std::_Exit(text == Reply::kReplyTooLargeEnvelope ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // With no limit in place the same call builds the envelope as usual.
  EXPECT_EQ(Reply::success("x").envelope(), R"({"ok":true,"value":"x"})");
}

// Full paths from the dialogs: a NUL would cut the path short for the system, a relative one would land
// wherever the program happens to run. Both are refused before the body runs.
TEST(ArgumentDecoding, PathsWithNulOrNotAbsoluteAreRefused) {
  tests::TempDir dir;
  // The name keeps an embedded NUL after nul.docx, so a system call would see only the part before
  // it.
  const std::string nul_path = dir / std::string("nul.docx\0.pdf", 12);
  struct Case {
    const char* command;
    json args;
    const char* key;
    const char* reason;
  };
  // An empty dirPath, a bare name, a leading ~ and . all count as not absolute, so the ~ is not
  // expanded.
  const Case cases[] = {
      {"save_binary_file", {{"path", nul_path}, {"base64Data", "UEs="}}, "path", "NUL"},
      {"save_binary_file", {{"path", "rel/x.docx"}, {"base64Data", "UEs="}}, "path", "not absolute"},
      {"save_bundle_files",
       {{"dirPath", ""}, {"files", json::array()}, {"alsoPdf", false}, {"keepDocx", false}},
       "dirPath",
       "not absolute"},
      {"convert_docx_to_pdf", {{"docxPath", dir / "a.docx"}, {"pdfPath", nul_path}}, "pdfPath", "NUL"},
      {"convert_docx_to_pdf",
       {{"docxPath", "a.docx"}, {"pdfPath", dir / "a.pdf"}},
       "docxPath",
       "not absolute"},
      {"export_backup_file", {{"path", nul_path}, {"json", "{}"}}, "path", "NUL"},
      {"begin_backup_export", {{"path", nul_path}}, "path", "NUL"},
      {"begin_backup_export", {{"path", "backup.json"}}, "path", "not absolute"},
      {"import_backup_file", {{"path", "~/x.json"}}, "path", "not absolute"},
      {"read_image_as_data_url", {{"path", nul_path}}, "path", "NUL"},
      {"open_path_in_explorer", {{"path", "."}}, "path", "not absolute"},
      {"scan_docx_folder", {{"dirPath", nul_path}}, "dirPath", "NUL"},
  };
  for (const auto& c : cases) {
    const auto reply = run_command(c.command, c.args, {});
    ASSERT_TRUE(reply.has_value());
    EXPECT_FALSE(reply->ok) << c.command;
    EXPECT_EQ(
        reply->error.rfind(std::string("invalid argument \"") + c.key + "\" of command \"" + c.command, 0),
        0u)
        << reply->error;
    EXPECT_NE(reply->error.find(c.reason), std::string::npos) << reply->error;
  }
  // The refusal comes before any write, so the name cut at the NUL never appears on disk.
  EXPECT_FALSE(tests::exists(dir / "nul.docx")) << "nothing was written under the cut-short name";
}

TEST(CommandTable, WorkspaceStorageHasALaneOfItsOwnAndUpdatesRunOnWorkers) {
  std::vector<std::string_view> storage, async;
  // Both lists keep the table's order, so a name put in the wrong lane or moved shows up in the
  // comparisons.
  for (auto name : command_names()) {
    if (is_storage_command(name)) storage.push_back(name);
    if (is_async_command(name)) async.push_back(name);
  }
  // The storage lane is exactly the first 18 names of the table, from get_data_dir to
  // end_backup_import.
  EXPECT_EQ(storage, (std::vector<std::string_view>{
                         "get_data_dir", "get_app_version", "load_workspace_data", "save_workspace_data",
                         "begin_workspace_save", "write_workspace_save_part", "commit_workspace_save",
                         "begin_workspace_load", "read_workspace_load_part", "end_workspace_load",
                         "export_backup_file", "begin_backup_export", "write_backup_export_part",
                         "commit_backup_export", "import_backup_file", "begin_backup_import",
                         "read_backup_import_part", "end_backup_import"}));
  EXPECT_EQ(async, (std::vector<std::string_view>{"check_for_update", "download_and_install_update"}));
  // The lane lookup is exact too: a capitalised name is not a storage command.
  EXPECT_FALSE(is_storage_command("Save_workspace_data"));
}

}  // namespace
}  // namespace quenlar::dispatcher
