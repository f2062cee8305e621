/*
 * Drives the storage module through its public calls against real folders under a per-test
 * XDG_DATA_HOME, and through fs::FileSystem seams that log calls or fail a chosen one. A whole
 * save writes a temporary file, flushes it, rotates the old main file into the backup and renames
 * the new text into place. A load reads the main file, falls back to the backup, and renames
 * unusable files aside before anything can overwrite them. PartedSave and PartedLoad split the
 * same saves, loads, exports and imports into numbered parts tied to an id, which the next begin
 * makes stale. InstanceLock and wake_running_instance keep one program per data folder, and only
 * the lock's holder removes the scratch files left by cut-off saves.
 */
#include "storage/storage.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "../../integration/support/faulty_fs.h"
#include "../common/plain_user.h"
#include "../common/temp_dir.h"
#include "common/atomic_file_write.h"
#include "common/utf8.h"

namespace quenlar {
namespace {

using tests::exists;
using tests::read_all;
using tests::TempDir;
using tests::write_all;

// Each test gets its own data base folder through XDG_DATA_HOME.
class Storage : public ::testing::Test {
 protected:
  // Saves the three variables a test may change, then points XDG_DATA_HOME at this test's own
  // folder. HOME and XDG_CONFIG_HOME are saved only so that TearDown can put them back.
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    ::setenv("XDG_DATA_HOME", (tmp_ / "data").c_str(), 1);
  }
  // Restores each variable, and unsets those that were unset before, so no test leaks its
  // environment into the next.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }
  // The data folder the tests expect storage to use: the application's folder under the
  // XDG_DATA_HOME set in SetUp.
  std::string dir() const { return tmp_ / "data/QuenlarStudio"; }
  std::string file(const std::string& name) const { return dir() + "/" + name; }
  void put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir());
    write_all(file(name), text);
  }
  // Loads through load_workspace_data and counts any error as a test failure. An absent workspace
  // comes back as nullopt.
  std::optional<std::string> load() {
    auto r = storage::load_workspace_data();
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? r.value() : std::nullopt;
  }

  // One of the tests hands its folder to a plain user (as_plain_user).
  TempDir tmp_{tests::plain_user_base()};
  // Each variable name paired with its value before the test; nullopt means the variable was
  // unset.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(Storage, DataFolderComesFromTheEnvironmentAndIsCreated) {
  auto r = storage::get_data_dir();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), dir());
  EXPECT_TRUE(std::filesystem::is_directory(dir()));
  struct stat st {};
  ASSERT_EQ(::stat(dir().c_str(), &st), 0);
  // The folder storage creates must be private: its permission bits are exactly 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A relative XDG_DATA_HOME is ignored in favour of ~/.local/share.
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  ::setenv("HOME", (tmp_ / "home").c_str(), 1);
  r = storage::get_data_dir();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), tmp_ / "home/.local/share/QuenlarStudio");
  EXPECT_TRUE(std::filesystem::is_directory(r.value()));
}

TEST_F(Storage, DataFolderThatCannotBeCreatedFailsEveryDataFolderCommand) {
  // A plain file stands where the data folder's parent should be, so creating the folder fails
  // with ENOTDIR. Every call that needs the folder then reports the same message.
  write_all(tmp_ / "data", "a file where the folder should be");
  const std::string expected =
      "Không thể tạo thư mục dữ liệu: một phần của đường dẫn không phải là thư mục (Not a directory)";
  EXPECT_EQ(storage::get_data_dir().error(), expected);
  EXPECT_EQ(storage::load_workspace_data().error(), expected);
  EXPECT_EQ(storage::save_workspace_data("{}").error(), expected);
}

TEST_F(Storage, DataFolderPathShownAsUtf8) {
  ::setenv("XDG_DATA_HOME", (tmp_ / "d\xFF").c_str(), 1);
  auto r = storage::get_data_dir();
  ASSERT_TRUE(r.ok()) << r.error();
  // The 0xFF byte is not valid UTF-8. The returned path shows it as the replacement character's
  // bytes, while the folder on disk keeps the raw byte.
  EXPECT_EQ(r.value(), tmp_ / "d\xEF\xBF\xBD/QuenlarStudio");
  EXPECT_TRUE(std::filesystem::is_directory(tmp_ / "d\xFF/QuenlarStudio"));
}

TEST_F(Storage, VersionIsTheCompiledInOne) { EXPECT_EQ(storage::get_app_version(), "1.3.0"); }

TEST_F(Storage, FirstStartThenTwoSavesRotateTheBackup) {
  // The first load finds nothing, but it still creates the data folder.
  EXPECT_EQ(load(), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(dir()));

  ASSERT_TRUE(storage::save_workspace_data("{\"v\":1}").ok());
  EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":1}");
  // The first save has no earlier main file to rotate, so no backup appears yet.
  EXPECT_FALSE(exists(file("workspace.backup.json")));

  ASSERT_TRUE(storage::save_workspace_data("{\"v\":2}").ok());
  ASSERT_TRUE(storage::save_workspace_data("{\"v\":3}").ok());
  EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":3}");
  // After saves of v1, v2 and v3 the backup holds v2. Each save moves the previous main text into
  // the backup, and v1 is gone.
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":2}");
  EXPECT_EQ(load(), "{\"v\":3}");
  // Only the two files remain: no scratch file is left after a good save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), 2);
}

// Leading and trailing whitespace, CR LF and non-ASCII letters must all survive the save and the
// load unchanged.
TEST_F(Storage, TextIsStoredAndReturnedByteForByte) {
  const std::string text = "\n\t {\"tên\": \"Hợp đồng\"}\r\n  ";
  ASSERT_TRUE(storage::save_workspace_data(text).ok());
  EXPECT_EQ(read_all(file("workspace.json")), text);
  EXPECT_EQ(load(), text);
}

TEST_F(Storage, LoadingSkipsBlankFiles) {
  struct Case {
    std::optional<std::string> main, backup, loaded;
  };
  // Each row gives the main file, the backup and the expected result, with nullopt for a file that
  // is absent. A main file of whitespace only is passed over and the backup is read. A blank
  // backup counts as nothing stored. A non-blank file is returned with its leading spaces kept.
  const Case cases[] = {
      {" \r\n\t\xE3\x80\x80", std::string("{\"b\":1}"), std::string("{\"b\":1}")},
      {" \n", std::nullopt, std::nullopt},
      {"", std::string("\n"), std::nullopt},
      {std::nullopt, std::string(" {\"b\":2}"), std::string(" {\"b\":2}")},
      {std::string("  {\"m\":1}"), std::string("{\"b\":1}"), std::string("  {\"m\":1}")},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir());
    std::filesystem::create_directories(dir());
    if (c.main) put("workspace.json", *c.main);
    if (c.backup) put("workspace.backup.json", *c.backup);
    EXPECT_EQ(load(), c.loaded) << c.main.value_or("(none)");
  }
}

// The names in the data folder, sorted.
std::vector<std::string> names_in(const std::string& dir);

// A text that could never be loaded again is refused, whole or in parts, and both stored files stay.
TEST_F(Storage, ASaveThatIsNotOneCompleteJsonObjectIsRefusedAndKeepsBothFiles) {
  const std::string refused =
      "Không lưu: dữ liệu gửi tới trống hoặc không phải một bộ dữ liệu hoàn chỉnh; tệp đã lưu trước đó được "
      "giữ nguyên.";
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    bool parted;
  };
  // Each case first stores a v2 main and a v1 backup. Whether the text comes whole or in parts,
  // the save must fail with the same message and leave both files and no scratch file. Empty parts
  // joined together make an empty text, and a commit of no parts counts as empty.
  const Case cases[] = {
      {"empty", {""}, false},
      {"blank", {" \n"}, false},
      {"cut off", {"{\"contracts\":["}, false},
      {"a list", {"[]"}, false},
      {"null", {"null"}, false},
      {"two objects", {"{} {}"}, false},
      {"no parts", {}, true},
      {"parts that are cut off", {"{\"contracts\":", "[{\"id\":1}"}, true},
      {"parts of which one is empty", {"", ""}, true},
      {"parts that are two objects", {"{}", "{}"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir());
    put("workspace.json", "{\"v\":2}");
    put("workspace.backup.json", "{\"v\":1}");
    std::string error;
    if (!c.parted) {
      error = storage::save_workspace_data(c.parts[0]).error();
    } else {
      storage::PartedSave save;
      const auto id = save.begin();
      ASSERT_TRUE(id.ok()) << id.error();
      // Each part is appended with its index in order, and every append must succeed even when the
      // joined text will be refused. Only the commit judges the whole.
      for (std::uint32_t i = 0; i < c.parts.size(); ++i) ASSERT_TRUE(save.append(*id, i, c.parts[i]).ok());
      error = save.commit(*id, std::uint32_t(c.parts.size())).error();
    }
    EXPECT_EQ(error, refused);
    EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":2}");
    EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
    EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"workspace.backup.json", "workspace.json"}));
  }
}

// directory_iterator gives no fixed order, so the names are sorted before any comparison.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The names of the files set aside, with their dated part replaced by "*".
std::vector<std::string> set_aside_names(const std::string& dir) {
  std::vector<std::string> out;
  for (auto name : names_in(dir)) {
    // A set-aside file's name holds "unreadable-" followed by a stamp. Keeping everything up to
    // and including that 11-character marker and writing "*.json" in place of the rest makes the
    // names comparable across runs.
    const auto dash = name.find("unreadable-");
    if (dash == std::string::npos) continue;
    out.push_back(name.substr(0, dash + 11) + "*.json");
  }
  return out;
}

// A stored file that cannot be used is renamed aside before anything can overwrite it, and the next file is
// read: nothing that was readable before is lost, and the page is told what happened.
TEST_F(Storage, UnusableFilesAreSetAsideAndTheBackupIsRead) {
  const std::string good = "{\"contracts\":[{\"id\":\"c1\"}]}";
  const std::string not_utf8 = "{\"a\":\"\xC3\x28\"}";
  struct Case {
    const char* name;
    std::optional<std::string> main, backup;
    std::optional<std::string> text;  // what loading gives
    bool from_backup;
    std::vector<std::string> aside;  // what is set aside
    std::string problem;             // the start of the reason
  };
  // Rows cover three outcomes. A file is set aside when it is not a complete JSON object, not
  // valid UTF-8, or, while the backup holds a workspace, an object with none of the workspace's
  // members; a missing or blank file is passed over without being set aside. An object without
  // workspace members is loaded as it is when the backup is missing, damaged, or no workspace
  // either. When both files fail, the problem text starts with the main file's reason.
  const Case cases[] = {
      {"good main", good, std::string("{}"), good, false, {}, ""},
      {"truncated main, good backup",
       good.substr(0, 20),
       good,
       good,
       true,
       {"workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file is not a complete JSON object"},
      {"main is not JSON",
       std::string("hello"),
       good,
       good,
       true,
       {"workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file is not a complete JSON object"},
      {"main is a bare list",
       std::string("[1,2]"),
       good,
       good,
       true,
       {"workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file is not a complete JSON object"},
      {"main not UTF-8",
       not_utf8,
       good,
       good,
       true,
       {"workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file is not valid UTF-8 text"},
      {"missing main", std::nullopt, good, good, true, {}, ""},
      {"blank main", std::string(" \n"), good, good, true, {}, ""},
      {"both damaged",
       std::string("{\"a\":"),
       std::string("\xFF"),
       std::nullopt,
       false,
       {"workspace.backup.unreadable-*.json", "workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file is not a complete JSON object"},
      {"missing main, damaged backup",
       std::nullopt,
       std::string("{"),
       std::nullopt,
       false,
       {"workspace.backup.unreadable-*.json"},
       "Lỗi đọc bản sao lưu: the file is not a complete JSON object"},
      {"main is null", std::string("null"), good, good, true, {"workspace.unreadable-*.json"}, ""},
      // A JSON object that holds nothing of a workspace would become the backup at the next save.
      {"main is an empty object, good backup",
       std::string("{}"),
       good,
       good,
       true,
       {"workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file holds none of the workspace's members"},
      {"main holds other members only, good backup",
       std::string("{\"hello\":\"world\",\"x\":{\"contracts\":[]}}"),
       good,
       good,
       true,
       {"workspace.unreadable-*.json"},
       "Lỗi đọc dữ liệu chính: the file holds none of the workspace's members"},
      {"main holds one member, good backup",
       std::string("{\"theme\":\"dark\"}"),
       good,
       std::string("{\"theme\":\"dark\"}"),
       false,
       {},
       ""},
      {"empty object, no backup", std::string("{}"), std::nullopt, std::string("{}"), false, {}, ""},
      {"empty object, backup without a workspace either",
       std::string("{\"a\":1}"),
       std::string("{}"),
       std::string("{\"a\":1}"),
       false,
       {},
       ""},
      {"empty object, damaged backup",
       std::string("{}"),
       std::string("{\"contracts\":[{\"id\":"),
       std::string("{}"),
       false,
       {"workspace.backup.unreadable-*.json"},
       "Lỗi đọc bản sao lưu: the file is not a complete JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir());
    std::filesystem::create_directories(dir());
    if (c.main) put("workspace.json", *c.main);
    if (c.backup) put("workspace.backup.json", *c.backup);
    auto r = storage::load_workspace();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->text, c.text);
    EXPECT_EQ(r->from_backup, c.from_backup);
    EXPECT_EQ(set_aside_names(dir()), c.aside);
    EXPECT_EQ(r->set_aside.size(), c.aside.size());
    // An empty expected problem matches any text, because every string starts with the empty
    // prefix. Only the rows that name a reason pin its start.
    EXPECT_EQ(r->problem.rfind(c.problem, 0), 0u) << r->problem;
    // The files set aside hold exactly what was stored.
    for (const auto& path : r->set_aside) {
      const bool was_backup = path.find("workspace.backup.unreadable-") != std::string::npos;
      // A path containing "workspace.backup.unreadable-" came from the backup; every other
      // set-aside path came from the main file.
      EXPECT_EQ(read_all(path), was_backup ? *c.backup : *c.main);
    }
    // A save after the load keeps every readable text: the backup that was read is never replaced by a
    // damaged or blank main file, nor by one that was no workspace.
    ASSERT_TRUE(storage::save_workspace_data("{\"new\":1}").ok());
    // When the backup was read, the following save must not rotate the unusable main file into it,
    // so the backup keeps its old text. Otherwise the text that loaded becomes the backup. When
    // nothing loaded, the backup is not checked.
    if (c.from_backup) {
      EXPECT_EQ(read_all(file("workspace.backup.json")), *c.backup);
    } else if (c.text) {
      EXPECT_EQ(read_all(file("workspace.backup.json")), *c.text);
    }
  }
}

// The check agrees with a full JSON reader on what is a complete JSON object.
TEST(WorkspaceText, IsOneCompleteJsonObject) {
  // deep wraps 100000 nested arrays in one member, far deeper than an ordinary file. The copy cut
  // by one byte at the end of the list must be refused.
  const std::string deep = "{\"d\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string cases[] = {
      "{}",
      " \r\n\t{ } ",
      "{\"a\":1}",
      "{\"a\":[1,-2.5e+3,0,0.0,1E2,true,false,null,{},[],\"x\"]}",
      "{\"a\":\"\\u00e9\\n\\\"\\\\\\/\\b\\f\\r\\t\"}",
      "{\"tên\":\"Hợp đồng\"}",
      deep,
      // not a workspace
      "",
      " ",
      "[]",
      "1",
      "\"{}\"",
      "null",
      "{",
      "}",
      "{\"a\":1",
      "{\"a\":1,}",
      "{\"a\"}",
      "{\"a\":}",
      "{\"a\" 1}",
      "{a:1}",
      "{'a':1}",
      "{\"a\":01}",
      "{\"a\":1.}",
      "{\"a\":.5}",
      "{\"a\":-}",
      "{\"a\":1e}",
      "{\"a\":+1}",
      "{\"a\":\"x\ny\"}",
      "{\"a\":\"\\x\"}",
      "{\"a\":\"\\u12\"}",
      "{\"a\":tru}",
      "{\"a\":[1,]}",
      "{\"a\":[,1]}",
      "{\"a\":[1 2]}",
      "{} {}",
      "{}x",
      "{\"a\":1}}",
      "{\"a\":[}",
      "{\"a\":\"open}",
      deep.substr(0, deep.size() - 1),
  };
  for (const auto& text : cases) {
    // The reference answer: the first non-whitespace character is '{', and nlohmann::json::accept
    // takes the whole text. Accepting the whole text rules out trailing content such as a second
    // object or stray characters.
    const bool object = !text.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos &&
                        text[text.find_first_not_of(" \t\r\n")] == '{' && nlohmann::json::accept(text);
    EXPECT_EQ(storage::is_workspace_text(text), object) << text.substr(0, 60);
  }
}

// A workspace is an object with at least one of the root record's members, spelt in any way JSON allows.
TEST(WorkspaceText, HoldsAWorkspaceWhenAMemberOfItsOwnIsThere) {
  using storage::StoredText;
  // Only root-level member names count. They are compared after escape decoding, so the escaped
  // spelling of contracts matches, and case-sensitively, so "Theme" and "contractsX" do not.
  // Members nested inside other values never count. not_object covers arrays and cut-off text.
  const std::pair<std::string, StoredText> cases[] = {
      {"{\"contracts\":[]}", StoredText::workspace},
      {"{\"a\":1,\"schemaVersion\":2}", StoredText::workspace},
      {"{\"\\u0063ontracts\":[]}", StoredText::workspace},
      {" {\"signatures\" : null} ", StoredText::workspace},
      {"{}", StoredText::no_workspace},
      {"{\"hello\":\"world\"}", StoredText::no_workspace},
      {"{\"contract\":1,\"contractsX\":2,\"Theme\":3}", StoredText::no_workspace},
      {"{\"a\":{\"contracts\":[]},\"b\":[{\"theme\":1}]}", StoredText::no_workspace},
      {"{\"\\u00e9contracts\":[]}", StoredText::no_workspace},
      {"[{\"contracts\":[]}]", StoredText::not_object},
      {"{\"contracts\":[]", StoredText::not_object},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(storage::classify_workspace_text(text), kind) << text;
}

TEST_F(Storage, FilesThatCannotBeReadAreSetAsideToo) {
  // A folder, a link to an endless device and a pipe without a writer are not read, only moved aside.
  put("workspace.backup.json", "{\"good\":true}");
  // A folder at the main path cannot be read. It is renamed aside whole, and the backup is loaded.
  std::filesystem::create_directories(file("workspace.json"));
  auto r = storage::load_workspace();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->text, std::optional<std::string>("{\"good\":true}"));
  EXPECT_EQ(r->problem,
            "Lỗi đọc dữ liệu chính: đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)");
  ASSERT_EQ(r->set_aside.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(r->set_aside[0]));

  // The folder has been moved away, so the main path is free for a link to /dev/zero. The link
  // itself is moved aside; its endless target is never read.
  std::filesystem::create_symlink("/dev/zero", file("workspace.json"));
  r = storage::load_workspace();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->problem,
            "Lỗi đọc dữ liệu chính: đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)");
  ASSERT_EQ(r->set_aside.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_symlink(r->set_aside[0]));
  // Two files set aside within one second keep different names.
  EXPECT_EQ(set_aside_names(dir()).size(), 2u);

  // A pipe with no writer does not stall the load, and it too is moved away from the main path.
  ASSERT_EQ(::mkfifo(file("workspace.json").c_str(), 0600), 0);
  r = storage::load_workspace();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(exists(file("workspace.json")));

  // A file larger than the limit.
  write_all(file("workspace.json"), "");
  // resize_file makes a file one byte over kWorkspaceLimit without writing any data. The load
  // reports the size limit and falls back to the backup.
  std::filesystem::resize_file(file("workspace.json"), storage::kWorkspaceLimit + 1);
  r = storage::load_workspace();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->problem, "Lỗi đọc dữ liệu chính: tệp lớn hơn giới hạn 256 MiB");
  EXPECT_EQ(r->text, std::optional<std::string>("{\"good\":true}"));
}

TEST_F(Storage, AFileThatCannotBeSetAsideFailsTheLoadAndStaysWhereItIs) {
  // A read-only data folder (the seam stands in for it: root renames there all the same).
  put("workspace.json", "{cut");
  put("workspace.backup.json", "{}");
  tests::FaultyFileSystem readonly;
  // Only renames fail, with EROFS, so reading works and setting the file aside is the first step
  // to fail. The load then fails with the read reason and the rename reason joined by "; ".
  readonly.fail_rename = EROFS;
  const auto r = storage::load_workspace(readonly);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(
      r.error(),
      "Lỗi đọc dữ liệu chính: the file is not a complete JSON object; không đặt được tệp sang bên để giữ "
      "lại: ổ đĩa chỉ cho phép đọc, không ghi được (Read-only file system)");
  // The damaged file could not be moved, so the load gives no text and both files keep their
  // bytes.
  EXPECT_EQ(read_all(file("workspace.json")), "{cut");
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{}");
}

TEST_F(Storage, SavingRefusesATextOverTheLoadLimitAndKeepsThePreviousFile) {
  ASSERT_TRUE(storage::save_workspace_data("{\"v\":1}").ok());
  // One byte over kWorkspaceLimit is refused; the message shows the size rounded up to 257 MiB.
  // There is no backup rotation and no scratch file, so only the earlier main file remains.
  const std::string huge(storage::kWorkspaceLimit + 1, ' ');
  const Status r = storage::save_workspace_data(huge);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(
      r.error(),
      "Dữ liệu quá lớn để lưu (257 MiB, giới hạn 256 MiB — tệp lớn hơn sẽ không mở lại được); tệp đã lưu "
      "trước đó được giữ nguyên.");
  EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":1}");
  EXPECT_EQ(names_in(dir()), std::vector<std::string>{"workspace.json"});
}

TEST_F(Storage, FailedSaveStepsKeepTheStoredFilesAndLeaveNoTemporaryFile) {
  put("workspace.json", "main");
  put("workspace.backup.json", "backup");

  // The disk is full while the new text is written: part of it reached the temporary file.
  tests::FaultyFileSystem full;
  full.fail_with = ENOSPC;
  // Fails the first, second and further file-system calls in turn with ENOSPC, until the failing
  // call is a write. At that point the message is checked and the loop stops. Every attempt must
  // keep both files and leave no scratch file.
  for (full.fail_at = 1; full.fail_at < 30; ++full.fail_at) {
    // calls and log are reset so that fail_at counts from this save's first call.
    full.calls = 0;
    full.log.clear();
    const Status r = storage::save_workspace_data("{\"new\":1}", full);
    if (full.log.size() >= std::size_t(full.fail_at) && full.log[full.fail_at - 1] == "write") {
      EXPECT_EQ(r.error(), "Lỗi ghi tệp tạm: ổ đĩa đã hết chỗ trống (No space left on device)");
      break;
    }
  }
  EXPECT_EQ(read_all(file("workspace.json")), "main");
  EXPECT_EQ(read_all(file("workspace.backup.json")), "backup");
  EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"workspace.backup.json", "workspace.json"}));

  // The temporary file cannot take the main file's name.
  std::filesystem::remove(file("workspace.json"));
  // A folder holding a file cannot be replaced by a rename, so the save fails with the general
  // save prefix and the backup keeps its text.
  std::filesystem::create_directories(file("workspace.json/inside"));
  EXPECT_EQ(storage::save_workspace_data("{\"new\":1}").error().rfind("Lỗi lưu dữ liệu: ", 0), 0u);
  EXPECT_EQ(read_all(file("workspace.backup.json")), "backup");
  EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"workspace.backup.json", "workspace.json"}));
}

TEST_F(Storage, ALinkedWorkspaceIsWrittenThroughAndStaysALink) {
  std::filesystem::create_directories(dir());
  const std::string synced = tmp_ / "synced/workspace.json";
  std::filesystem::create_directories(tmp_ / "synced");
  write_all(synced, "{\"v\":1}");
  // The main file is a symlink to a file in another folder.
  std::filesystem::create_symlink(synced, file("workspace.json"));

  // The save writes into the link's target and keeps the link. The old target text becomes a
  // regular backup file in the data folder.
  ASSERT_TRUE(storage::save_workspace_data("{\"v\":2}").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(file("workspace.json")));
  EXPECT_EQ(read_all(synced), "{\"v\":2}");
  EXPECT_FALSE(std::filesystem::is_symlink(file("workspace.backup.json")))
      << "the backup is a file of its own";
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
  EXPECT_EQ(load(), std::optional<std::string>("{\"v\":2}"));
  // No scratch file is left in the target's folder.
  EXPECT_EQ(names_in(tmp_ / "synced"), std::vector<std::string>{"workspace.json"});

  // A link to nothing is refused clearly, and nothing is made at its end.
  std::filesystem::remove(synced);
  const Status dangling = storage::save_workspace_data("{\"v\":3}");
  ASSERT_FALSE(dangling.ok());
  EXPECT_EQ(
      dangling.error().rfind("Lỗi lưu dữ liệu: workspace.json là liên kết tới một tệp không truy cập được: "
                             "không tìm thấy tệp hoặc thư mục này (No such file or directory)",
                             0),
      0u)
      << dangling.error();
  // The failed save does not create the missing target, and the backup keeps its text.
  EXPECT_FALSE(exists(synced));
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
}

// A workspace file kept elsewhere through a link that names a blank or damaged file: the link stays and
// later saves still go through it; the bytes are kept in a copy, and the backup that was read is not
// replaced by them.
TEST_F(Storage, ALinkedMainFileThatCannotBeUsedStaysALinkAndItsBytesAreCopiedAside) {
  const std::string good = "{\"contracts\":[{\"id\":\"c1\"}]}";
  const std::string synced = tmp_ / "synced/workspace.json";
  // Each row is a linked main file that cannot be used; the backup holds a good workspace.
  const std::pair<const char*, std::string> cases[] = {
      {"blank", " \n"},
      {"cut off", "{\"contracts\":[{\"id\":\"c2\""},
      {"no workspace", "{}"},
      {"not UTF-8", "{\"a\":\"\xC3\x28\"}"},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    const bool blank = bytes == " \n";
    std::filesystem::remove_all(tmp_ / "synced");
    std::filesystem::remove_all(dir());
    std::filesystem::create_directories(tmp_ / "synced");
    write_all(synced, bytes);
    put("workspace.backup.json", good);
    std::filesystem::create_symlink(synced, file("workspace.json"));

    auto r = storage::load_workspace();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->text, good);
    EXPECT_TRUE(r->from_backup);
    EXPECT_TRUE(std::filesystem::is_symlink(file("workspace.json")));
    // The load empties the target through the link instead of renaming the link aside, so the link
    // and its place survive.
    EXPECT_EQ(read_all(synced), "") << "the linked file is emptied";
    // A blank file holds nothing to keep.
    ASSERT_EQ(r->set_aside.size(), blank ? 0u : 1u);
    if (!blank) {
      EXPECT_EQ(read_all(r->set_aside[0]), bytes);
    }
    EXPECT_EQ(set_aside_names(dir()),
              blank ? std::vector<std::string>{} : std::vector<std::string>{"workspace.unreadable-*.json"});
    EXPECT_EQ(names_in(tmp_ / "synced"), std::vector<std::string>{"workspace.json"});

    // The first save goes through the link and leaves the backup as it was; the next one rotates it.
    ASSERT_TRUE(storage::save_workspace_data("{\"v\":1}").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(file("workspace.json")));
    EXPECT_EQ(read_all(synced), "{\"v\":1}");
    // The first save finds the emptied main file and does not rotate it into the backup; the good
    // backup stays. Only the second save rotates v1 into the backup.
    EXPECT_EQ(read_all(file("workspace.backup.json")), good);
    ASSERT_TRUE(storage::save_workspace_data("{\"v\":2}").ok());
    EXPECT_EQ(read_all(synced), "{\"v\":2}");
    EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
  }
}

// A linked workspace file whose damaged file lies in a folder the user cannot write: it cannot be emptied.
// Every start still reads the backup; its bytes are copied aside once and reported once; no save makes them
// the backup, also once the folder can be written again.
TEST_F(Storage, ALinkedDamagedFileThatCannotBeEmptiedIsKeptOnceAndTheBackupIsRead) {
  const std::string good = "{\"contracts\":[{\"id\":\"c1\"}]}";
  const std::string damaged = "{\"contracts\":[{\"id\":\"c2\"";
  const std::string synced_dir = tmp_ / "synced";
  const std::string synced = synced_dir + "/workspace.json";
  std::filesystem::create_directories(synced_dir);
  write_all(synced, damaged);
  put("workspace.backup.json", good);
  std::filesystem::create_symlink(synced, file("workspace.json"));
  ::chmod(synced_dir.c_str(), 0555);

  const std::string found = tests::as_plain_user(tmp_.path(), [&] {
    std::string out;
    const auto start = [&](const char* which) {
      auto r = storage::load_workspace();
      // Records a failed start and returns; the comma expression lets one line both append to out
      // and yield void.
      if (!r) return out += std::string(which) + " start fails: " + r.error() + "\n", void();
      out += std::string(which) +
             " start: " + (r->text == good && r->from_backup ? "the backup" : "not the backup") +
             ", set aside " + std::to_string(r->set_aside.size()) + (r->problem.empty() ? "" : ", told") +
             "\n";
      for (const auto& path : r->set_aside) out += "  kept: " + read_all(path) + "\n";
    };
    start("first");
    // The second start must not copy the same bytes aside again or report them again: it sets
    // aside 0 files and has no problem to tell.
    start("second");
    out += "copies: " + std::to_string(set_aside_names(dir()).size()) + ", linked file: " + read_all(synced) +
           "\n";
    // The save cannot write its temporary file in the read-only folder, and says so.
    out += "save: " + storage::save_workspace_data("{\"v\":1}").error() + "\n";
    ::chmod(synced_dir.c_str(), 0755);
    // Once the folder is writable, the save goes through the link and the backup keeps the good
    // text rather than the damaged bytes. Only the save after that rotates v1 into the backup.
    const Status saved = storage::save_workspace_data("{\"v\":1}");
    out += "save once writable: " + (saved ? read_all(synced) : saved.error()) +
           ", backup: " + read_all(file("workspace.backup.json")) + "\n";
    (void)storage::save_workspace_data("{\"v\":2}");
    out += "next save, backup: " + read_all(file("workspace.backup.json")) + "\n";
    return out;
  });
  EXPECT_EQ(found,
            "first start: the backup, set aside 1, told\n"
            "  kept: " +
                damaged +
                "\n"
                "second start: the backup, set aside 0\n"
                "copies: 1, linked file: " +
                damaged +
                "\n"
                "save: Lỗi ghi tệp tạm: không có quyền ghi vào thư mục này (Permission denied)\n"
                "save once writable: {\"v\":1}, backup: " +
                good +
                "\n"
                "next save, backup: {\"v\":1}\n");
  EXPECT_TRUE(std::filesystem::is_symlink(file("workspace.json")));
}

TEST_F(Storage, BackupFilesAreReadOnlyWhenRegularAndWithinTheLimit) {
  ASSERT_EQ(::mkfifo((tmp_ / "backup.json").c_str(), 0600), 0);
  // A pipe is refused by its kind and is not read, so the call returns without waiting for a
  // writer.
  EXPECT_EQ(storage::import_backup_file(tmp_ / "backup.json").error(),
            "Lỗi đọc tệp sao lưu: đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)");

  write_all(tmp_ / "huge.json", "");
  // A file one byte over kWorkspaceLimit is refused by its size, with the import's prefix.
  std::filesystem::resize_file(tmp_ / "huge.json", storage::kWorkspaceLimit + 1);
  EXPECT_EQ(storage::import_backup_file(tmp_ / "huge.json").error(),
            "Lỗi đọc tệp sao lưu: tệp lớn hơn giới hạn 256 MiB");
}

TEST_F(Storage, TemporaryNamesAreUniquePerWrite) {
  tests::FaultyFileSystem logged;
  ASSERT_TRUE(storage::save_workspace_data("{\"n\":1}", logged).ok());
  ASSERT_TRUE(storage::save_workspace_data("{\"n\":2}", logged).ok());
  std::vector<std::string> temps;
  for (const auto& entry : logged.log) {
    // The logging seam writes each open as "open <path>". The two saves must open different names,
    // each ending in .tmp.
    if (entry.rfind("open ", 0) == 0) temps.push_back(entry);
  }
  ASSERT_GE(temps.size(), 2u);
  EXPECT_NE(temps[0], temps[1]);
  for (const auto& t : temps) EXPECT_EQ(t.substr(t.size() - 4), ".tmp") << t;
}

TEST_F(Storage, ExportCreatesFoldersReplacesAndReturnsThePathAsGiven) {
  const std::string target = tmp_ / "a/b/c/QuenlarStudio_Backup_2026-01-02.json";
  // Missing parent folders are created, and the path is returned as it was given.
  auto r = storage::export_backup_file(target, "{\"x\":\"ả\"}");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), target);
  EXPECT_EQ(read_all(target), "{\"x\":\"ả\"}");
  ASSERT_TRUE(storage::export_backup_file(target, "2").ok());
  EXPECT_EQ(read_all(target), "2");
  // A second export to the same path replaces the file and leaves no extra file in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp_ / "a/b/c"), {}), 1);

  const std::string cwd = std::filesystem::current_path();
  // A relative path is resolved against the working folder, and the returned path is the relative
  // text as given, not made absolute.
  ASSERT_EQ(::chdir(tmp_.path().c_str()), 0);
  r = storage::export_backup_file("rel/x.json", "r");
  // The working folder is restored before any assertion, so a failing assertion cannot leave it
  // changed.
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), "rel/x.json");
  EXPECT_EQ(read_all(tmp_ / "rel/x.json"), "r");
}

TEST_F(Storage, ExportFailures) {
  write_all(tmp_ / "plain", "x");
  // A plain file in the middle of the path stops folder creation with ENOTDIR.
  EXPECT_EQ(storage::export_backup_file(tmp_ / "plain/sub/x.json", "{}").error(),
            "Không tạo được thư mục đích: một phần của đường dẫn không phải là thư mục (Not a directory)");
  std::filesystem::create_directories(tmp_ / "folder/inside");
  // An existing folder that holds a file cannot be replaced by the export, and its content stays.
  EXPECT_EQ(storage::export_backup_file(tmp_ / "folder", "{}").error().rfind("Lỗi xuất tệp sao lưu: ", 0),
            0u);
  EXPECT_TRUE(exists(tmp_ / "folder/inside"));
}

TEST_F(Storage, ImportReturnsAnyTextUnchanged) {
  const std::string text = "  not json at all\r\n\xE2\x80\xA8";
  write_all(tmp_ / "in.txt", text);
  // Import checks UTF-8 validity only, not JSON, so this text returns byte for byte.
  EXPECT_EQ(storage::import_backup_file(tmp_ / "in.txt").value(), text);
  // A lone 0x80 is a continuation byte with no lead byte, so the file is not valid UTF-8.
  write_all(tmp_ / "bad.json", "\x80");
  EXPECT_EQ(storage::import_backup_file(tmp_ / "bad.json").error(),
            "Lỗi đọc tệp sao lưu: the file is not valid UTF-8 text");
  EXPECT_EQ(storage::import_backup_file(tmp_ / "missing.json").error(),
            "Lỗi đọc tệp sao lưu: không tìm thấy tệp hoặc thư mục này (No such file or directory)");
}

// An unreadable stored workspace is copied aside into the data folder with export_backup_file, at a path
// made from get_data_dir, before anything overwrites it.
// The page keeps the original of a text that loading repaired beside the workspace file.
TEST_F(Storage, RepairedWorkspaceCanBeCopiedAsideInTheDataFolder) {
  const std::string raw = "{\"contracts\": [null, {\"id\": 7}]}";
  ASSERT_TRUE(storage::save_workspace_data(raw).ok());
  // The copy lives in the data folder beside the workspace files. The two later saves rotate the
  // main file and the backup without touching it.
  const std::string aside =
      storage::get_data_dir().value() + "/workspace.before-repair-20260102T030405Z.json";
  ASSERT_EQ(storage::export_backup_file(aside, load().value()).value(), aside);
  ASSERT_TRUE(storage::save_workspace_data("{}").ok());
  ASSERT_TRUE(storage::save_workspace_data("{\"v\":2}").ok());
  EXPECT_EQ(read_all(aside), raw);
}

TEST_F(Storage, OneDataFolderOneRunningProgram) {
  std::filesystem::create_directories(dir());
  storage::InstanceLock first;
  EXPECT_EQ(first.acquire(dir()), storage::InstanceLock::Outcome::acquired);
  storage::InstanceLock second;  // its own open file: the lock is refused as to another program
  EXPECT_EQ(second.acquire(dir()), storage::InstanceLock::Outcome::held_elsewhere);
  EXPECT_FALSE(second.held());
  // No socket is bound in this folder, so the wake attempt reports unreachable.
  EXPECT_EQ(storage::wake_running_instance(dir()), storage::WakeAnswer::unreachable) << "nobody listens here";

  // Another data folder has a lock of its own.
  const std::string other = tmp_ / "other";
  std::filesystem::create_directories(other);
  storage::InstanceLock beside;
  EXPECT_EQ(beside.acquire(other), storage::InstanceLock::Outcome::acquired);

  // Released when its holder goes; a planted link is not followed.
  first = storage::InstanceLock();
  EXPECT_EQ(second.acquire(dir()), storage::InstanceLock::Outcome::acquired);
  const std::string linked = tmp_ / "linked";
  std::filesystem::create_directories(linked);
  // instance.lock is a symlink to a missing file. acquire must report unavailable and must not
  // create the link's target.
  std::filesystem::create_symlink(tmp_ / "elsewhere.lock", std::string(linked) + "/instance.lock");
  storage::InstanceLock planted;
  EXPECT_EQ(planted.acquire(linked), storage::InstanceLock::Outcome::unavailable);
  EXPECT_FALSE(exists(tmp_ / "elsewhere.lock"));
}

// ---------------------------------------------------------------------------------------------------------
// A failure at each single file-system call of a save. Whatever fails, "workspace.json" holds the complete
// old or the complete new text and the backup a complete earlier text; the next save works.
// ---------------------------------------------------------------------------------------------------------

struct Outcome {
  std::string error;
  std::string main, backup;
};

// The parameter sets the seam's links_unsupported. The instantiation below names the true case
// CopyBackup and the false case LinkBackup.
class SaveFaults : public Storage, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr const char* kNewText = "{\"v\":2}";
  // Resets to a "v1 main" main file and a "v0 backup" backup, then runs one save whose call number
  // call fails; 0 fails none. Returns the error and both files' text, and keeps the seam's log for
  // the trace.
  Outcome save_failing_at(int call, int* total_calls = nullptr) {
    std::filesystem::remove_all(dir());
    put("workspace.json", "v1 main");
    put("workspace.backup.json", "v0 backup");
    tests::FaultyFileSystem faulty;
    faulty.links_unsupported = GetParam();
    faulty.fail_at = call;
    const Status r = storage::save_workspace_data(kNewText, faulty);
    if (total_calls) *total_calls = faulty.calls;
    log_ = faulty.log;
    return {r.ok() ? "" : r.error(), read_all(file("workspace.json")),
            read_all(file("workspace.backup.json"))};
  }
  std::vector<std::string> log_;
};

TEST_P(SaveFaults, EveryStepCanFailWithoutLosingACompleteText) {
  int total = 0;
  // The clean run counts the save's calls, so the loop below can fail each one in turn.
  const Outcome clean = save_failing_at(0, &total);
  ASSERT_EQ(clean.error, "");
  ASSERT_EQ(clean.main, kNewText);
  ASSERT_EQ(clean.backup, "v1 main");
  ASSERT_GT(total, 8);

  for (int call = 1; call <= total; ++call) {
    const Outcome o = save_failing_at(call);
    SCOPED_TRACE("failing call " + std::to_string(call) + ": " + log_[call - 1]);
    // Whatever fails, each file holds one complete version: the main file the old or new text, the
    // backup v0 or v1.
    EXPECT_TRUE(o.main == "v1 main" || o.main == kNewText) << o.main;
    EXPECT_TRUE(o.backup == "v0 backup" || o.backup == "v1 main") << o.backup;
    if (o.error.empty()) {
      EXPECT_EQ(o.main, kNewText);  // only the backup rotation may fail quietly
    } else if (o.error.rfind("Lỗi ghi tệp tạm: ", 0) == 0 ||
               o.error.rfind("Không thể tạo thư mục dữ liệu: ", 0) == 0) {
      EXPECT_EQ(o.main, "v1 main");
      EXPECT_EQ(o.backup, "v0 backup");
    } else {
      EXPECT_EQ(o.error.rfind("Lỗi lưu dữ liệu: ", 0), 0u) << o.error;
    }
    if (!o.error.empty()) {
      // Every reported error must carry the failing call's system text, here Input/output error.
      EXPECT_NE(o.error.find("Input/output error"), std::string::npos) << o.error;
    }

    // The next save works; a scratch file is left behind only when removing it was the step that failed.
    ASSERT_TRUE(storage::save_workspace_data("{\"v\":3}").ok());
    EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":3}");
    if (log_[call - 1].rfind("remove ", 0) != 0) {
      EXPECT_EQ(names_in(dir()), (std::vector<std::string>{"workspace.backup.json", "workspace.json"}));
    }
  }
}

TEST_P(SaveFaults, NewTextReachesTheDiskBeforeAnyNameChanges) {
  save_failing_at(0);
  const auto at = [&](const std::string& entry) {
    return std::find(log_.begin(), log_.end(), entry) - log_.begin();
  };
  // Scratch names are unique per write: ".<name>.<tag>.tmp" beside the file they become.
  const auto scratch_of = [&](const std::string& name) {
    for (const auto& entry : log_) {
      const std::string head = "rename " + file("." + name + ".");
      if (entry.rfind(head, 0) == 0 && entry.size() > head.size() + 13 &&
          entry.substr(entry.size() - file(name).size() - 1) == " " + file(name)) {
        // A rename entry reads "rename <from> <to>". The scratch name is the from part, found as a
        // rename into name whose from starts with the dotted name and runs more than 13 characters
        // past that prefix. 7 skips "rename ".
        return entry.substr(7, entry.size() - 7 - file(name).size() - 1);
      }
    }
    return std::string("(none)");
  };
  const std::string main_temp = scratch_of("workspace.json");
  const std::string backup_temp = scratch_of("workspace.backup.json");
  const auto last_fsync_of_file = [&](std::size_t before) {
    // Scans backwards from before for the last fsync of an open file, logged as a bare "fsync", or
    // of the backup's scratch path.
    for (std::size_t i = before; i-- > 0;) {
      if (log_[i] == "fsync" || log_[i] == "fsync " + backup_temp) return i;
    }
    return std::size_t(-1);
  };
  const std::size_t main_rename = at("rename " + main_temp + " " + file("workspace.json"));
  const std::size_t backup_rename = at("rename " + backup_temp + " " + file("workspace.backup.json"));
  ASSERT_LT(main_rename, log_.size());
  // The backup is renamed into place before the main file. If the save stops between the two
  // renames, the old main stays in place and the backup already holds its copy.
  ASSERT_LT(backup_rename, main_rename);
  // The temporary file is flushed before the first rename, the backup's file before its rename, and the
  // folder after each rename.
  EXPECT_LT(at("fsync"), backup_rename);
  EXPECT_LT(last_fsync_of_file(backup_rename), backup_rename);
  // Each rename is followed at once by an fsync of the data folder, which makes the new name
  // durable.
  EXPECT_EQ(log_[backup_rename + 1], "fsync " + dir());
  EXPECT_EQ(log_[main_rename + 1], "fsync " + dir());
  // Nothing is ever removed but scratch files.
  for (const auto& entry : log_) {
    EXPECT_TRUE(entry.rfind("remove ", 0) != 0 || entry == "remove " + backup_temp) << entry;
  }
}

// Runs every SaveFaults test twice, with hard links allowed and with them refused.
INSTANTIATE_TEST_SUITE_P(LinkOrCopy, SaveFaults, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CopyBackup" : "LinkBackup"; });

// A second start is told whether the window came forward: only the answer "raised" says so, and a program
// that is closing says that instead.
// What a save cut off in an earlier run left behind is removed by the next program that holds the data
// folder, and nothing else is: not other names, not links or folders, and nothing while another program
// holds the folder.
TEST_F(Storage, TemporaryFilesOfCutOffSavesAreRemovedByTheFoldersHolderOnly) {
  std::filesystem::create_directories(dir());
  put("workspace.json", "{\"v\":2}");
  put("workspace.backup.json", "{\"v\":1}");
  // The temporary files a save makes, left as a killed save leaves them.
  std::vector<std::string> leftovers;
  for (const char* name : {"workspace.json", "workspace.backup.json"}) {
    std::string temp;
    int fd = -1;
    // open_temp_beside makes a scratch file the way a save does. Writing a fragment and closing
    // without a rename leaves it as a killed save would.
    ASSERT_EQ(fs::open_temp_beside(fs::real_file_system(), file(name), temp, fd), 0);
    ASSERT_EQ(fs::real_file_system().write_all(fd, "{\"cut"), 0);
    ::close(fd);
    leftovers.push_back(temp.substr(temp.rfind('/') + 1));
  }
  std::sort(leftovers.begin(), leftovers.end());
  // Names close to a scratch name that differ in letter case, tag length, a dash, an extra suffix,
  // the leading dot or the base name. None of them may be removed.
  const std::vector<std::string> foreign = {"workspace.json.tmp",
                                            ".workspace.json.tmp",
                                            ".workspace.json.AB12CD34.tmp",
                                            ".workspace.json.ab12cd3.tmp",
                                            ".workspace.json.ab12cd345.tmp",
                                            ".workspace.json.ab12cd34.tmp.bak",
                                            ".workspace.json.ab-2cd34.tmp",
                                            ".notes.json.ab12cd34.tmp",
                                            "workspace.json.ab12cd34.tmp",
                                            "workspace.unreadable-20250601T083012Z.json"};
  for (const auto& name : foreign) put(name, "{}");
  write_all(tmp_ / "elsewhere.json", "kept");
  // This link and the folder below it match the scratch pattern but are not regular files. Both
  // must stay, and the link's target must stay untouched.
  std::filesystem::create_symlink(tmp_ / "elsewhere.json", file(".workspace.json.link0000.tmp"));
  std::filesystem::create_directories(file(".workspace.backup.json.folder00.tmp"));

  // Another program holds the folder: its temporary files may be in use, so nothing goes.
  storage::InstanceLock running;
  ASSERT_EQ(running.acquire(dir()), storage::InstanceLock::Outcome::acquired);
  const std::vector<std::string> before = names_in(dir());
  storage::InstanceLock second;
  ASSERT_EQ(second.acquire(dir()), storage::InstanceLock::Outcome::held_elsewhere);
  // A lock that was refused gives no right to clean: the call removes nothing and the folder's
  // names are unchanged.
  EXPECT_EQ(storage::remove_leftover_temp_files(second), std::vector<std::string>{});
  EXPECT_EQ(names_in(dir()), before);

  // That program has ended: the next start removes the two left by cut-off saves, and only them.
  running = storage::InstanceLock();
  ASSERT_EQ(second.acquire(dir()), storage::InstanceLock::Outcome::acquired);
  // With the earlier holder gone, second holds the lock, and exactly the two files the killed
  // saves left are removed.
  auto removed = storage::remove_leftover_temp_files(second);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, leftovers);
  std::vector<std::string> expected;
  for (const auto& name : before) {
    if (std::find(leftovers.begin(), leftovers.end(), name) == leftovers.end()) expected.push_back(name);
  }
  EXPECT_EQ(names_in(dir()), expected);
  EXPECT_EQ(read_all(tmp_ / "elsewhere.json"), "kept");
  EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":2}");
}

TEST_F(Storage, ASecondStartReadsTheRunningProgramsAnswer) {
  std::filesystem::create_directories(dir());
  const std::string path = dir() + "/" + storage::kWakeSocket;
  // A local listener plays the running program: it accepts one connection, writes the case's
  // answer and closes. Only the exact raised or closing words map to those answers; silence or any
  // other text counts as unreachable.
  const struct {
    const char* label;
    std::string answer;  // what the listener writes before it closes
    storage::WakeAnswer expected;
  } cases[] = {
      {"raised", std::string(storage::kWakeRaised), storage::WakeAnswer::raised},
      {"closing", std::string(storage::kWakeClosing), storage::WakeAnswer::closing},
      {"closed without a word", "", storage::WakeAnswer::unreachable},
      {"something else", "hello\n", storage::WakeAnswer::unreachable},
  };
  for (const auto& c : cases) {
    ::unlink(path.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies the path with its terminating NUL.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    // accept runs on its own thread because wake_running_instance connects and waits for the reply
    // on this one.
    std::thread program([&] {
      const int connection = ::accept(listener, nullptr, nullptr);
      if (connection >= 0) {
        if (!c.answer.empty()) (void)!::write(connection, c.answer.data(), c.answer.size());
        ::close(connection);
      }
    });
    EXPECT_EQ(storage::wake_running_instance(dir()), c.expected) << c.label;
    // The program thread is joined before the listener closes, and the socket path is unlinked at
    // the start of the next case.
    program.join();
    ::close(listener);
  }
}

// ---------------------------------------------------------------------------------------------------------
// A workspace text that arrives in parts
// ---------------------------------------------------------------------------------------------------------

// The scratch files in the data folder: every name that is neither a workspace file nor its backup.
std::vector<std::string> temporaries_in(const std::string& dir) {
  std::vector<std::string> out;
  for (auto name : names_in(dir))
    if (name != "workspace.json" && name != "workspace.backup.json") out.push_back(name);
  return out;
}

// Passes every call to the real file system but writes nothing: a part of hundreds of megabytes, no disk.
class UnwrittenParts final : public fs::FileSystem {
 public:
  int status(const std::string& p, fs::Kind& k) override { return real().status(p, k); }
  int read_file(const std::string& p, std::string& out, std::size_t limit) override {
    return real().read_file(p, out, limit);
  }
  int make_dir(const std::string& p, mode_t m) override { return real().make_dir(p, m); }
  int open_write(const std::string& p, bool excl, int& fd) override { return real().open_write(p, excl, fd); }
  // Reports every write as done without writing, so size limits can be reached with no disk use.
  // All other calls go to the real file system.
  int write_all(int, std::string_view) override { return 0; }
  int sync(int fd) override { return real().sync(fd); }
  int close(int fd) override { return real().close(fd); }
  int sync_path(const std::string& p) override { return real().sync_path(p); }
  int rename(const std::string& a, const std::string& b) override { return real().rename(a, b); }
  int link(const std::string& a, const std::string& b) override { return real().link(a, b); }
  int remove(const std::string& p) override { return real().remove(p); }

 private:
  static fs::FileSystem& real() { return fs::real_file_system(); }
};

TEST_F(Storage, PartsAreAssembledByteForByteAndPutInPlaceOnlyOnCommit) {
  ASSERT_TRUE(storage::save_workspace_data("{\"v\":1}").ok());
  storage::PartedSave save;
  // The parts split a multi-byte word between two parts and include an empty part.
  const std::vector<std::string> parts = {"{\n  \"tên\": \"Hợp ", "đồng\",\n  \"x\": [\r\n", "", "1]\n}"};
  const auto id = save.begin();
  ASSERT_TRUE(id.ok()) << id.error();
  for (std::uint32_t i = 0; i < parts.size(); ++i) {
    ASSERT_TRUE(save.append(*id, i, parts[i]).ok()) << i;
    EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":1}") << "nothing changes before the commit";
  }
  // While parts arrive, the main file stays v1 and exactly one scratch file exists.
  ASSERT_EQ(temporaries_in(dir()).size(), 1u);
  ASSERT_TRUE(save.commit(*id, std::uint32_t(parts.size())).ok());
  EXPECT_EQ(read_all(file("workspace.json")), parts[0] + parts[1] + parts[2] + parts[3]);
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
  EXPECT_EQ(temporaries_in(dir()), std::vector<std::string>{});
  // The save is over: its id opens nothing any more.
  EXPECT_FALSE(save.commit(*id, std::uint32_t(parts.size())).ok());
}

TEST_F(Storage, PartsOrACommitOfNoOpenSaveAreRefusedAndChangeNothing) {
  ASSERT_TRUE(storage::save_workspace_data("{\"v\":1}").ok());
  storage::PartedSave save;
  const auto earlier = save.begin();
  ASSERT_TRUE(earlier.ok());
  ASSERT_TRUE(save.append(*earlier, 0, "{\"earlier\"").ok());
  // A later save begins: the earlier one's temporary file goes, and its id is stale from now on.
  const auto later = save.begin();
  ASSERT_TRUE(later.ok());
  EXPECT_NE(*later, *earlier);
  // Beginning the later save removed the earlier one's scratch file, so only one remains.
  EXPECT_EQ(temporaries_in(dir()).size(), 1u);
  ASSERT_TRUE(save.append(*later, 0, "{\"later\"").ok());

  const std::string refused =
      "Lỗi lưu dữ liệu: lượt lưu theo phần này không còn mở (đã có lượt lưu mới hơn, hoặc lượt này đã kết "
      "thúc); tệp đã lưu trước đó được giữ nguyên.";
  EXPECT_EQ(save.append(*earlier, 1, ":1}").error(), refused);
  EXPECT_EQ(save.commit(*earlier, 2).error(), refused);
  // Unknown and empty ids get the same refusal as a stale one.
  EXPECT_EQ(save.append("unknown", 1, ":1}").error(), refused);
  EXPECT_EQ(save.commit("", 1).error(), refused);
  EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":1}");
  // No backup appeared, so none of the refused calls reached the backup rotation.
  EXPECT_FALSE(exists(file("workspace.backup.json")));

  // The later save went on untouched by the refusals.
  ASSERT_TRUE(save.append(*later, 1, ":2}").ok());
  ASSERT_TRUE(save.commit(*later, 2).ok());
  EXPECT_EQ(read_all(file("workspace.json")), "{\"later\":2}");
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
  EXPECT_EQ(temporaries_in(dir()), std::vector<std::string>{});
}

TEST_F(Storage, AFailedPartEndsTheSaveAndKeepsTheStoredFiles) {
  struct Case {
    const char* what;
    std::function<Status(storage::PartedSave&, const std::string& id)> fault;
    std::string error;
  };
  tests::FaultyFileSystem full;
  // fail_at 1 makes the first file-system call of the append fail with ENOSPC.
  full.fail_at = 1;
  full.fail_with = ENOSPC;
  UnwrittenParts unwritten;
  // huge is 8 bytes under the limit. With the 7-byte first part it brings the total to one byte
  // under, and the 2-byte "ab" then takes the total one byte over, so that small append is the one
  // refused.
  const std::string huge(storage::kWorkspaceLimit - 8, ' ');
  const Case cases[] = {
      {"the disk is full", [&](auto& s, auto& id) { return s.append(id, 1, "more", full); },
       "Lỗi ghi tệp tạm: ổ đĩa đã hết chỗ trống (No space left on device)"},
      {"a part is missing", [](auto& s, auto& id) { return s.append(id, 2, "more"); },
       "Lỗi lưu dữ liệu: phần 2 đến sai thứ tự (chờ phần 1); tệp đã lưu trước đó được giữ nguyên."},
      {"the commit counts other parts",
       [](auto& s, auto& id) -> Status {
         if (const auto r = s.commit(id, 3); !r) return fail(r.error());
         return ok_status();
       },
       "Lỗi lưu dữ liệu: lượt lưu nhận 1 phần, không phải 3; tệp đã lưu trước đó được giữ nguyên."},
      {"the text passes the limit",
       [&](auto& s, auto& id) {
         // unwritten takes the huge part without writing it, so only the running length counts.
         if (const Status r = s.append(id, 1, huge, unwritten); !r) return r;
         return s.append(id, 2, "ab");
       },
       "Dữ liệu quá lớn để lưu (257 MiB, giới hạn 256 MiB — tệp lớn hơn sẽ không mở lại được); tệp đã lưu "
       "trước đó được giữ nguyên."},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir());
    put("workspace.json", "main");
    put("workspace.backup.json", "backup");
    storage::PartedSave save;
    const auto id = save.begin();
    ASSERT_TRUE(id.ok());
    ASSERT_TRUE(save.append(*id, 0, "{\"new\":").ok());
    // full's call counter is reset so that fail_at counts from this case's append.
    full.calls = 0;
    EXPECT_EQ(c.fault(save, *id).error(), c.error) << c.what;
    EXPECT_EQ(read_all(file("workspace.json")), "main") << c.what;
    EXPECT_EQ(read_all(file("workspace.backup.json")), "backup") << c.what;
    EXPECT_EQ(temporaries_in(dir()), std::vector<std::string>{}) << c.what;
    // The save is over; the next one starts afresh.
    EXPECT_FALSE(save.commit(*id, 1).ok()) << c.what;
    const auto next = save.begin();
    ASSERT_TRUE(next.ok());
    ASSERT_TRUE(save.append(*next, 0, "{}").ok());
    ASSERT_TRUE(save.commit(*next, 1).ok());
    EXPECT_EQ(read_all(file("workspace.json")), "{}") << c.what;
  }
}

TEST_F(Storage, APartedSaveOfALinkedWorkspaceWritesThroughTheLink) {
  std::filesystem::create_directories(dir());
  std::filesystem::create_directories(tmp_ / "synced");
  const std::string synced = tmp_ / "synced/workspace.json";
  write_all(synced, "{\"v\":1}");
  // The parted save through a link behaves as the whole save does: the link stays, the target gets
  // the text, and the old text becomes the regular backup.
  std::filesystem::create_symlink(synced, file("workspace.json"));
  storage::PartedSave save;
  const auto id = save.begin();
  ASSERT_TRUE(id.ok());
  ASSERT_TRUE(save.append(*id, 0, "{\"v\":2}").ok());
  ASSERT_TRUE(save.commit(*id, 1).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(file("workspace.json")));
  EXPECT_EQ(read_all(synced), "{\"v\":2}");
  EXPECT_EQ(read_all(file("workspace.backup.json")), "{\"v\":1}");
  EXPECT_EQ(names_in(tmp_ / "synced"), std::vector<std::string>{"workspace.json"});
}

// ---------------------------------------------------------------------------------------------------------
// A stored workspace handed to the page in parts
// ---------------------------------------------------------------------------------------------------------

// Every part of a begun load, in order.
std::vector<std::string> parts_of(storage::PartedLoad& load, const storage::PartedLoad::Begun& begun) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < begun.parts; ++i) {
    // Asks for parts 0 to parts minus 1. A failing part is reported and an empty string is put in
    // its place, so the join comparison fails as well.
    auto part = load.part(*begun.id, i);
    EXPECT_TRUE(part.ok()) << part.error();
    out.push_back(part.ok() ? *part : "");
  }
  return out;
}

TEST_F(Storage, ALoadInPartsGivesTheStoredTextByteForByteCutBetweenCharacters) {
  // One-, two-, three- and four-byte characters, so that every part size meets each kind at an edge.
  const std::string text = "{\"tên\": \"Hợp đồng số 7 — 😀𝔸ệ\\u00e9\",\r\n \"x\": [1]}\n";
  put("workspace.json", text);
  // Sizes under 4 can meet a character longer than the size; such a character then goes whole as
  // one part.
  for (const std::size_t size : {1u, 2u, 3u, 4u, 5u, 7u, 64u, 1000u}) {
    SCOPED_TRACE(size);
    storage::PartedLoad load(size);
    const auto begun = load.begin();
    ASSERT_TRUE(begun.ok()) << begun.error();
    ASSERT_TRUE(begun->id.has_value());
    EXPECT_FALSE(begun->from_backup);
    EXPECT_TRUE(begun->set_aside.empty());
    const auto parts = parts_of(load, *begun);
    std::string joined;
    for (const auto& part : parts) {
      joined += part;
      EXPECT_TRUE(utf8::is_valid(part)) << "every part is whole characters";
      EXPECT_FALSE(part.empty());
      // A part is at most the size asked for, unless one character alone is longer.
      if (part.size() > size) {
        EXPECT_TRUE(size < 4 && utf8::is_valid(part) && part.size() <= 4) << part;
      }
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(parts.size(), begun->parts);
    if (size >= 4) {
      // For sizes of 4 or more, each part holds at least size minus 3 bytes, because a cut moves
      // back at most three bytes to reach a character start. The count is therefore at most
      // text.size()/(size-3)+1.
      EXPECT_LE(parts.size(), text.size() / (size - 3) + 1) << "no part is cut needlessly short";
    }
    // end releases the held text; after it, part calls for this id are refused.
    EXPECT_TRUE(load.end(*begun->id).ok());
  }
}

TEST_F(Storage, ALoadInPartsTellsWhatLoadingFound) {
  const std::string good = "{\"contracts\":[]}";
  struct Case {
    const char* what;
    std::optional<std::string> main, backup;
    std::optional<std::string> text;
    bool from_backup;
    std::size_t aside;
    std::string problem;
  };
  const Case cases[] = {
      {"nothing stored", std::nullopt, std::nullopt, std::nullopt, false, 0, ""},
      {"a good main file", good, std::string("{}"), good, false, 0, ""},
      {"a missing main file", std::nullopt, good, good, true, 0, ""},
      {"a damaged main file", std::string("{\"contracts\":["), good, good, true, 1,
       "Lỗi đọc dữ liệu chính: the file is not a complete JSON object"},
      {"both damaged", std::string("{"), std::string("\xFF"), std::nullopt, false, 2,
       "Lỗi đọc dữ liệu chính: the file is not a complete JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir());
    std::filesystem::create_directories(dir());
    if (c.main) put("workspace.json", *c.main);
    if (c.backup) put("workspace.backup.json", *c.backup);
    storage::PartedLoad load(4);
    const auto begun = load.begin();
    ASSERT_TRUE(begun.ok()) << begun.error();
    // begin reports the same findings as load_workspace. When nothing can be loaded it gives no id
    // and zero parts.
    EXPECT_EQ(begun->id.has_value(), c.text.has_value());
    EXPECT_EQ(begun->from_backup, c.from_backup);
    EXPECT_EQ(begun->set_aside.size(), c.aside);
    EXPECT_EQ(begun->problem, c.problem);
    EXPECT_EQ(set_aside_names(dir()).size(), c.aside);
    for (const auto& path : begun->set_aside) EXPECT_TRUE(exists(path)) << path;
    if (c.text) {
      std::string joined;
      for (const auto& part : parts_of(load, *begun)) joined += part;
      EXPECT_EQ(joined, *c.text);
    } else {
      EXPECT_EQ(begun->parts, 0u);
    }
  }
}

TEST_F(Storage, PartsOfALoadThatIsNoLongerHeldAreRefusedAndChangeNothing) {
  put("workspace.json", "{\"v\":1}");
  storage::PartedLoad load(3);
  const auto earlier = load.begin();
  ASSERT_TRUE(earlier.ok());
  // The file changes between the two begins, so the later begin reads v22.
  put("workspace.json", "{\"v\":22}");
  const auto later = load.begin();
  ASSERT_TRUE(later.ok());
  ASSERT_NE(*later->id, *earlier->id);

  const std::string refused =
      "Lỗi đọc dữ liệu chính: lượt đọc theo phần này không còn mở (đã có lượt đọc mới hơn, hoặc lượt này đã "
      "kết "
      "thúc)";
  EXPECT_EQ(load.part(*earlier->id, 0).error(), refused);
  EXPECT_EQ(load.end(*earlier->id).error(), refused);
  EXPECT_EQ(load.part("", 0).error(), refused);
  EXPECT_EQ(load.part("unknown", 1).error(), refused);
  // Parts are numbered from 0, so an index equal to the part count is one past the end. With size
  // 3 the 8-byte text gives 3 parts, and part 3 is refused.
  EXPECT_EQ(load.part(*later->id, later->parts).error(),
            "Lỗi đọc dữ liệu chính: phần 3 không có (dữ liệu có 3 phần)");
  // The later load is untouched by all of these.
  std::string joined;
  for (const auto& part : parts_of(load, *later)) joined += part;
  EXPECT_EQ(joined, "{\"v\":22}");

  ASSERT_TRUE(load.end(*later->id).ok());
  EXPECT_EQ(load.part(*later->id, 0).error(), refused) << "an ended load lets its text go";
  EXPECT_EQ(load.end(*later->id).error(), refused);
  EXPECT_EQ(read_all(file("workspace.json")), "{\"v\":22}");
}

TEST_F(Storage, ALoadPreparedAtStartIsWhatTheFirstBeginGivesAndOnlyUntilTheWorkspaceIsWritten) {
  // Read ahead: the damaged main file is set aside once, by the read ahead, and the first begin reports it
  // and holds the backup's text; the files changed after the read ahead do not show in that begin, but in the
  // next.
  put("workspace.json", "{\"contracts\":[");
  put("workspace.backup.json", "{\"v\":1}");
  storage::PartedLoad load(3);
  // prepare reads ahead: it runs the whole load now, setting aside the damaged main file, and
  // keeps the result for the first begin.
  load.prepare();
  EXPECT_EQ(set_aside_names(dir()).size(), 1u);
  // The backup changes after the read ahead; the first begin still gives the v1 that was read.
  put("workspace.backup.json", "{\"v\":2}");
  const auto first = load.begin();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(first->from_backup);
  ASSERT_EQ(first->set_aside.size(), 1u);
  EXPECT_EQ(first->problem, "Lỗi đọc dữ liệu chính: the file is not a complete JSON object");
  std::string joined;
  for (const auto& part : parts_of(load, *first)) joined += part;
  EXPECT_EQ(joined, "{\"v\":1}");
  EXPECT_EQ(set_aside_names(dir()).size(), 1u);
  // The prepared result is used once, so the second begin reads the files again.
  const auto second = load.begin();
  ASSERT_TRUE(second.ok());
  joined.clear();
  for (const auto& part : parts_of(load, *second)) joined += part;
  EXPECT_EQ(joined, "{\"v\":2}") << "a later begin reads afresh";

  // A save between the read ahead and the begin: the begin reads what was saved.
  put("workspace.json", "{\"v\":3}");
  load.prepare();
  put("workspace.json", "{\"v\":4}");
  // forget_prepared drops the read ahead, so the begin reads the v4 written after it.
  load.forget_prepared();
  const auto after_save = load.begin();
  ASSERT_TRUE(after_save.ok());
  joined.clear();
  for (const auto& part : parts_of(load, *after_save)) joined += part;
  EXPECT_EQ(joined, "{\"v\":4}");

  // A read ahead that fails is not kept: the begin reads for itself.
  std::filesystem::remove_all(tmp_ / "data");
  write_all(tmp_ / "data", "a file where the folder should be");
  // The read ahead fails because the data folder's path is a file, and that failure is not kept.
  // Once the file is removed, put creates the folder and the begin reads v5.
  load.prepare();
  std::filesystem::remove(tmp_ / "data");
  put("workspace.json", "{\"v\":5}");
  const auto after_failure = load.begin();
  ASSERT_TRUE(after_failure.ok()) << after_failure.error();
  joined.clear();
  for (const auto& part : parts_of(load, *after_failure)) joined += part;
  EXPECT_EQ(joined, "{\"v\":5}");
}

TEST_F(Storage, ALoadInPartsThatCannotReadFailsAsTheWholeLoadDoesAndLetsTheEarlierTextGo) {
  put("workspace.json", "{\"v\":1}");
  storage::PartedLoad load;
  const auto earlier = load.begin();
  ASSERT_TRUE(earlier.ok());
  std::filesystem::remove_all(tmp_ / "data");
  write_all(tmp_ / "data", "a file where the folder should be");
  // A failing begin returns the same error text as load_workspace_data.
  EXPECT_EQ(load.begin().error(), storage::load_workspace_data().error());
  EXPECT_EQ(load.begin().error(),
            "Không thể tạo thư mục dữ liệu: một phần của đường dẫn không phải là thư mục (Not a directory)");
  // The failed begin also released the text held by the earlier begin.
  EXPECT_FALSE(load.part(*earlier->id, 0).ok());
}

TEST_F(Storage, ABackupRestoredInPartsIsReadAndCheckedAsTheWholeImportIs) {
  // Any text comes through byte for byte, cut between characters of one to four bytes; an empty file is held
  // as a text of no parts.
  const std::string text = "tên: Hợp đồng — 😀𝔸ệ\r\nkhông phải JSON";
  const std::string path = tmp_ / "QuenlarStudio_Backup.json";
  for (const std::string& stored : {text, std::string()}) {
    write_all(path, stored);
    for (const std::size_t size : {1u, 3u, 5u, 1000u}) {
      SCOPED_TRACE(size);
      // Source::chosen_file makes the load read a file named to begin_file, with the import's
      // checks and messages.
      storage::PartedLoad import(size, storage::PartedLoad::Source::chosen_file);
      const auto begun = import.begin_file(path);
      ASSERT_TRUE(begun.ok()) << begun.error();
      ASSERT_TRUE(begun->id.has_value());
      std::string joined;
      for (const auto& part : parts_of(import, *begun)) {
        EXPECT_TRUE(utf8::is_valid(part));
        joined += part;
      }
      EXPECT_EQ(joined, stored);
      // An empty file still gets an id, but no parts.
      EXPECT_EQ(begun->parts == 0, stored.empty());
    }
  }
  // The import's refusals, in its own words; a failed begin lets the text held before it go.
  storage::PartedLoad import(4, storage::PartedLoad::Source::chosen_file);
  write_all(path, text);
  const auto held = import.begin_file(path);
  ASSERT_TRUE(held.ok());
  write_all(tmp_ / "bad.json", "\xC3(");
  for (const std::string& bad : {tmp_ / "bad.json", tmp_ / "missing.json"})
    EXPECT_EQ(import.begin_file(bad).error(), storage::import_backup_file(bad).error()) << bad;
  // The failed begins also ended the load held before them.
  EXPECT_EQ(
      import.part(*held->id, 0).error(),
      "Lỗi đọc tệp sao lưu: lượt đọc theo phần này không còn mở (đã có lượt đọc mới hơn, hoặc lượt này đã "
      "kết thúc)");
  // A source reads only its own kind of text.
  EXPECT_FALSE(import.begin().ok());
  // A default PartedLoad reads only the workspace and refuses begin_file.
  EXPECT_FALSE(storage::PartedLoad().begin_file(path).ok());
  // Ids are 128 random bits, never one counted from the last.
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) {
    const auto begun = import.begin_file(path);
    ASSERT_TRUE(begun.ok());
    // 32 lowercase hex characters hold 128 bits; fifty begins must give fifty different ids.
    EXPECT_EQ(begun->id->size(), 32u);
    EXPECT_EQ(begun->id->find_first_not_of("0123456789abcdef"), std::string::npos);
    ids.insert(*begun->id);
  }
  EXPECT_EQ(ids.size(), 50u);
}

// ---------------------------------------------------------------------------------------------------------
// A backup export that arrives in parts
// ---------------------------------------------------------------------------------------------------------

TEST_F(Storage, AnExportInPartsIsWrittenAtTheChosenPathOnlyOnCommit) {
  const std::string target = tmp_ / "a/b/QuenlarStudio_Backup_2026-01-02.json";
  // Target::chosen_file makes the save write to the path given to begin_file, and the folders on
  // that path are created at once.
  storage::PartedSave exports(storage::PartedSave::Target::chosen_file);
  const auto id = exports.begin_file(target);
  ASSERT_TRUE(id.ok()) << id.error();
  EXPECT_TRUE(std::filesystem::is_directory(tmp_ / "a/b")) << "the folder is made as for a whole export";
  const std::vector<std::string> parts = {"{\"x\": \"Hợp ", "đồng 😀\",\r\n", "\"y\": 1}"};
  for (std::uint32_t i = 0; i < parts.size(); ++i) ASSERT_TRUE(exports.append(*id, i, parts[i]).ok()) << i;
  EXPECT_FALSE(exists(target)) << "nothing at the chosen path before the commit";
  // The workspace's own save in parts goes on beside it and does not end it.
  storage::PartedSave workspace;
  const auto save = workspace.begin();
  ASSERT_TRUE(save.ok()) << save.error();
  ASSERT_TRUE(workspace.append(*save, 0, "{}").ok());
  const auto written = exports.commit(*id, 3);
  ASSERT_TRUE(written.ok()) << written.error();
  // commit returns the path it wrote.
  EXPECT_EQ(*written, target);
  EXPECT_EQ(read_all(target), parts[0] + parts[1] + parts[2]);
  EXPECT_EQ(names_in(tmp_ / "a/b"), std::vector<std::string>{"QuenlarStudio_Backup_2026-01-02.json"});
  ASSERT_TRUE(workspace.commit(*save, 1).ok());
  EXPECT_EQ(read_all(file("workspace.json")), "{}");

  // A second export replaces the file; a stale id is refused and changes nothing.
  const auto again = exports.begin_file(target);
  ASSERT_TRUE(again.ok());
  ASSERT_TRUE(exports.append(*again, 0, "2").ok());
  const std::string refused =
      "Lỗi xuất tệp sao lưu: lượt ghi theo phần này không còn mở (đã có lượt ghi mới hơn, hoặc lượt này đã "
      "kết "
      "thúc); tệp đã lưu trước đó được giữ nguyên.";
  // The old id was made stale by the second begin_file, and refusing it leaves the newer export
  // open.
  EXPECT_EQ(exports.append(*id, 0, "x").error(), refused);
  EXPECT_EQ(exports.commit(*id, 3).error(), refused);
  ASSERT_TRUE(exports.commit(*again, 1).ok());
  EXPECT_EQ(read_all(target), "2");
  EXPECT_EQ(names_in(tmp_ / "a/b"), std::vector<std::string>{"QuenlarStudio_Backup_2026-01-02.json"});
}

TEST_F(Storage, AFailedExportInPartsLeavesTheChosenPathAsItWasAndNoTemporaryFile) {
  write_all(tmp_ / "plain", "x");
  storage::PartedSave exports(storage::PartedSave::Target::chosen_file);
  // begin_file fails early when a folder on the path cannot be created.
  EXPECT_EQ(exports.begin_file(tmp_ / "plain/sub/x.json").error(),
            "Không tạo được thư mục đích: một phần của đường dẫn không phải là thư mục (Not a directory)");

  struct Case {
    const char* what;
    std::function<std::string(storage::PartedSave&, const std::string& id)> fault;
    std::string error;
  };
  tests::FaultyFileSystem full;
  full.fail_at = 1;
  full.fail_with = ENOSPC;
  UnwrittenParts unwritten;
  // huge is exactly kWorkspaceLimit, so an export may carry several such parts.
  const std::string huge(storage::kWorkspaceLimit, ' ');
  const Case cases[] = {
      {"the disk is full", [&](auto& s, auto& id) { return s.append(id, 1, "more", full).error(); },
       "Lỗi xuất tệp sao lưu: ổ đĩa đã hết chỗ trống (No space left on device)"},
      {"a part is missing", [](auto& s, auto& id) { return s.append(id, 2, "more").error(); },
       "Lỗi xuất tệp sao lưu: phần 2 đến sai thứ tự (chờ phần 1); tệp đã lưu trước đó được giữ nguyên."},
      {"the commit counts other parts", [](auto& s, auto& id) { return s.commit(id, 3).error(); },
       "Lỗi xuất tệp sao lưu: lượt ghi nhận 1 phần, không phải 3; tệp đã lưu trước đó được giữ nguyên."},
      {"the rename fails",
       [&](auto& s, auto& id) {
         tests::FaultyFileSystem readonly;
         // A rename that fails with EROFS at commit leaves the old file in place and no scratch
         // file.
         readonly.fail_rename = EROFS;
         return s.commit(id, 1, readonly).error();
       },
       "Lỗi xuất tệp sao lưu: ổ đĩa chỉ cho phép đọc, không ghi được (Read-only file system)"},
      // An export takes more than a save: it is how a workspace grown past the save limit is kept.
      {"the text passes the export limit",
       [&](auto& s, auto& id) {
         std::uint32_t index = 1;
         // Appends huge as parts 1 up to kExportLimit/huge.size() minus 1 without writing. With
         // the 1024 MiB and 256 MiB limits the messages show, parts 1 to 3 hold 768 MiB plus 7
         // bytes. Part 4 brings the total to 1024 MiB plus 7 bytes, shown rounded up as 1025 MiB.
         // An unexpected refusal returns "part N", so the mismatch names the part.
         for (; index <= storage::kExportLimit / huge.size() - 1; ++index) {
           if (const Status r = s.append(id, index, huge, unwritten); !r)
             return "part " + std::to_string(index);
         }
         return s.append(id, index, huge, unwritten).error();
       },
       "Lỗi xuất tệp sao lưu: dữ liệu quá lớn (1025 MiB, giới hạn 1024 MiB)"},
  };
  const std::string target = tmp_ / "out/backup.json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(tmp_ / "out");
    write_all(target, "old");
    const auto id = exports.begin_file(target);
    ASSERT_TRUE(id.ok());
    ASSERT_TRUE(exports.append(*id, 0, "{\"new\":").ok());
    full.calls = 0;
    EXPECT_EQ(c.fault(exports, *id), c.error);
    // Every fault leaves the chosen file's old text and no scratch file beside it, and ends the
    // export.
    EXPECT_EQ(read_all(target), "old");
    EXPECT_EQ(names_in(tmp_ / "out"), std::vector<std::string>{"backup.json"}) << "no temporary file is left";
    EXPECT_FALSE(exports.commit(*id, 1).ok()) << "the failed export is over";
  }
}

}  // namespace
}  // namespace quenlar
