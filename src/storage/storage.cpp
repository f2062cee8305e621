#include "storage/storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "common/atomic_file_write.h"
#include "common/failure_text.h"
#include "common/json_string.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"
#include "shell/config.h"

namespace quenlar::storage {

namespace {

constexpr const char* kNoAppDataDir = "Không xác định được thư mục lưu trữ ứng dụng.";
constexpr const char* kCannotCreateDataDir = "Không thể tạo thư mục dữ liệu: ";
constexpr const char* kReadMainFailed = "Lỗi đọc dữ liệu chính: ";
constexpr const char* kReadBackupFailed = "Lỗi đọc bản sao lưu: ";
constexpr const char* kWriteTempFailed = "Lỗi ghi tệp tạm: ";
constexpr const char* kSaveFailed = "Lỗi lưu dữ liệu: ";
constexpr const char* kCannotCreateTargetDir = "Không tạo được thư mục đích: ";
constexpr const char* kExportFailed = "Lỗi xuất tệp sao lưu: ";
constexpr const char* kImportFailed = "Lỗi đọc tệp sao lưu: ";
constexpr const char* kCannotSetAside = "; không đặt được tệp sang bên để giữ lại: ";
constexpr const char* kTooLargeToSave = "Dữ liệu quá lớn để lưu (";
constexpr const char* kTooLargeToSaveEnd =
    " MiB, giới hạn 256 MiB — tệp lớn hơn sẽ không mở lại được); tệp đã lưu trước đó được giữ nguyên.";

// A save whose text could never be loaded again: an empty text, or not one complete JSON object.
constexpr const char* kNotAWorkspace =
    "Không lưu: dữ liệu gửi tới trống hoặc không phải một bộ dữ liệu hoàn chỉnh; tệp đã lưu trước đó được "
    "giữ "
    "nguyên.";

constexpr const char* kNotUtf8 = "the file is not valid UTF-8 text";

std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;  // relative values are ignored
  return std::string(value);
}

std::optional<std::string> home_dir() {
  if (auto home = absolute_env("HOME")) return home;
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

// The per-user data base folder, else the per-user configuration folder.
std::optional<std::string> base_dir() {
  if (auto data = absolute_env("XDG_DATA_HOME")) return data;
  const auto home = home_dir();
  if (home) return fs::join(*home, ".local/share");
  return absolute_env("XDG_CONFIG_HOME");
}

// Reads a whole file that must be UTF-8 text. Returns the reason of a failure, or nothing.
std::optional<std::string> read_text(fs::FileSystem& fs, const std::string& path, std::string& out) {
  if (const int err = fs.read_file(path, out, kWorkspaceLimit))
    return fs::read_failure_text(err, kWorkspaceLimit);
  if (!utf8::is_valid(out)) return std::string(kNotUtf8);
  return std::nullopt;
}

// The members of the workspace's root record. A stored object that has none of them holds no workspace.
constexpr std::string_view kWorkspaceMembers[] = {"schemaVersion",     "theme",           "settings",
                                                  "partyAProfiles",    "defaultPartyAId", "partyBDirectory",
                                                  "legalBasisLibrary", "customTemplates", "signatures",
                                                  "contracts"};

// Whether a member name, as it stands between its quotes (escapes and all), is one of kWorkspaceMembers.
bool is_workspace_member(std::string_view raw) {
  const auto name = json_string_text(raw);
  return name && std::find(std::begin(kWorkspaceMembers), std::end(kWorkspaceMembers), *name) !=
                     std::end(kWorkspaceMembers);
}

// One JSON grammar check, without building anything: strings (the bulk of a workspace, images included) are
// skipped by a tight scan. UTF-8 validity is checked before.
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : s_(text) {}

  bool object() {
    skip_ws();
    if (i_ >= s_.size() || s_[i_] != '{') return false;
    std::vector<char> open;  // the containers entered, '{' or '['
    bool want_value = true;
    for (;;) {
      if (want_value) {
        skip_ws();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{' || c == '[') {
          open.push_back(c);
          ++i_;
          skip_ws();
          if (i_ < s_.size() && s_[i_] == (c == '{' ? '}' : ']')) {
            ++i_;
            open.pop_back();
            want_value = false;
          } else if (c == '{' && !key(open.size() == 1)) {
            return false;
          }
          continue;
        }
        if (!scalar()) return false;
        want_value = false;
        continue;
      }
      skip_ws();
      if (open.empty()) return i_ == s_.size();
      if (i_ >= s_.size()) return false;
      const char c = s_[i_++];
      if (c == ',') {
        if (open.back() == '{' && !key(open.size() == 1)) return false;
        want_value = true;
      } else if (c == (open.back() == '{' ? '}' : ']')) {
        open.pop_back();
      } else {
        return false;
      }
    }
  }

  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  // Whether a member of the outermost object is one of the workspace's own.
  bool holds_workspace_member() const { return workspace_member_; }

 private:
  // A member name and its colon; `top` for a member of the outermost object.
  bool key(bool top) {
    skip_ws();
    const std::size_t start = i_ + 1;
    if (i_ >= s_.size() || s_[i_] != '"' || !string()) return false;
    if (top && !workspace_member_) workspace_member_ = is_workspace_member(s_.substr(start, i_ - 1 - start));
    skip_ws();
    if (i_ >= s_.size() || s_[i_] != ':') return false;
    ++i_;
    return true;
  }
  bool string() {
    ++i_;  // the opening quote
    for (;;) {
      while (i_ < s_.size()) {
        const auto c = static_cast<unsigned char>(s_[i_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++i_;
      }
      if (i_ >= s_.size() || static_cast<unsigned char>(s_[i_]) < 0x20) return false;
      if (s_[i_++] == '"') return true;
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_) {
          if (i_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_]))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
  }
  bool digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool number() {
    if (s_[i_] == '-') ++i_;
    if (i_ < s_.size() && s_[i_] == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    return true;
  }
  bool scalar() {
    const char c = s_[i_];
    if (c == '"') return string();
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    for (const std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    }
    return false;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool workspace_member_ = false;
};

// "20250601T083012Z": the time in UTC, as the page names the files it keeps aside.
std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// A copy of `bytes` that an earlier load set aside in `dir` under `prefix` ("" when there is none): a file
// whose damaged text stays where it is (it could not be emptied) is found again at every start, and one copy
// of it is enough.
std::string earlier_copy_of(fs::FileSystem& fs, const std::string& dir, const char* prefix,
                            const std::string& bytes) {
  DIR* folder = ::opendir(dir.c_str());
  if (folder == nullptr) return {};
  const std::string_view start(prefix);
  std::string found;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name(entry->d_name);
    if (name.substr(0, start.size()) != start || name.size() < start.size() + 5 ||
        name.substr(name.size() - 5) != ".json")
      continue;
    struct stat st {};
    const std::string path = fs::join(dir, name);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != bytes.size())
      continue;
    std::string kept;
    if (fs.read_file(path, kept, bytes.size()) == 0 && kept == bytes) {
      found = path;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

// Writes `bytes` to a new file under a dated name in `dir`, never over an existing file. Gives its path.
Result<std::string> write_copy(fs::FileSystem& fs, const std::string& dir, const char* prefix,
                               const std::string& bytes) {
  const std::string stamp = utc_stamp();
  for (int n = 0; n < 100; ++n) {
    const std::string target =
        fs::join(dir, prefix + stamp + (n == 0 ? std::string() : "-" + std::to_string(n)) + ".json");
    int fd = -1;
    int err = fs.open_write(target, true, fd);
    if (err == EEXIST) continue;
    if (err != 0) return fail(fs::failure_text(err, fs::Access::write));
    err = fs.write_all(fd, bytes);
    if (err == 0) err = fs.sync(fd);
    const int close_err = fs.close(fd);
    if (err == 0) err = close_err;
    if (err != 0) {
      fs.remove(target);
      return fail(fs::failure_text(err, fs::Access::write));
    }
    fs.sync_path(dir);
    return target;
  }
  return fail("no free name");
}

// What setting a stored file aside did.
struct SetAside {
  std::string path;      // where its bytes are now kept
  bool earlier = false;  // an earlier load kept these very bytes there; nothing new was made
  bool emptied = true;   // false: the linked file could not be emptied and still holds them
};

// Puts a stored file that cannot be used out of the way of every later save, under a dated name beside it,
// never over an existing file. Gives where it went, or the reason in the clerk's words.
//
// A file is renamed. A symbolic link (a workspace file kept in a synced folder on purpose) stays, so that
// later saves still go through it: a copy of the bytes of the file it names (`bytes`, as read) is set aside,
// unless an earlier load kept the same bytes, and that file is then emptied, so that no later save takes the
// unusable text for the backup. A linked file that cannot be emptied (it lies in a folder the user cannot
// write) keeps its text; its bytes are safe in the copy all the same. A link whose file could not be read at
// all is renamed itself: there are no bytes to keep.
Result<SetAside> set_aside(fs::FileSystem& fs, const std::string& dir, const std::string& path,
                           const char* prefix, const std::string* bytes) {
  std::string linked;
  const bool copy = bytes != nullptr && fs::resolve_link(path, linked) == 0 && linked != path;
  SetAside done;
  if (!copy) {
    const std::string stamp = utc_stamp();
    for (int n = 0; n < 100; ++n) {
      const std::string target =
          fs::join(dir, prefix + stamp + (n == 0 ? std::string() : "-" + std::to_string(n)) + ".json");
      fs::Kind kind = fs::Kind::missing;
      if (fs.status(target, kind) == 0 && kind != fs::Kind::missing) continue;
      if (const int err = fs.rename(path, target)) return fail(fs::failure_text(err, fs::Access::write));
      fs.sync_path(dir);
      done.path = target;
      return done;
    }
    return fail("no free name");
  }
  done.path = earlier_copy_of(fs, dir, prefix, *bytes);
  done.earlier = !done.path.empty();
  if (!done.earlier) {
    auto written = write_copy(fs, dir, prefix, *bytes);
    if (!written) return fail(written.error());
    done.path = std::move(*written);
  }
  done.emptied = fs::write_file_atomically(fs, linked, "") == 0;
  return done;
}

// The file behind a main file that loading would not take and could not clear away (a linked file in a
// folder the user cannot write): no save may make its text the backup.
struct KeptInPlace {
  std::mutex mutex;
  std::optional<fs::FileId> file;
};
KeptInPlace& kept_in_place() {
  static KeptInPlace kept;
  return kept;
}
void keep_in_place(const std::optional<fs::FileId>& file) {
  KeptInPlace& kept = kept_in_place();
  std::lock_guard lock(kept.mutex);
  kept.file = file;
}
bool is_kept_in_place(const std::string& path) {
  KeptInPlace& kept = kept_in_place();
  std::lock_guard lock(kept.mutex);
  return kept.file && kept.file == fs::file_id(path);
}

// Whether `path` names an empty file. A file that cannot be checked counts as not empty.
bool is_empty_file(fs::FileSystem& fs, const std::string& path) {
  std::string nothing;
  return fs.read_file(path, nothing, 0) == 0;
}

// A blank main file that must not become the backup at the next save, in place of the backup just read: a
// file is removed; the file that a link names is emptied, and the link stays. False when that failed.
bool drop_blank_main(fs::FileSystem& fs, const std::string& main) {
  std::string linked;
  if (fs::resolve_link(main, linked) != 0 || linked == main) return fs.remove(main) == 0;
  return is_empty_file(fs, linked) || fs::write_file_atomically(fs, linked, "") == 0;
}

// Makes the current main file the backup in one rename, so that neither the main file nor a complete
// backup is ever missing. A hard link under a fresh name shares the old main file's bytes; where links are
// not possible the bytes are copied. Failures leave the old backup as it was and are otherwise ignored.
void rotate_backup(fs::FileSystem& fs, const std::string& main, const std::string& backup) {
  std::string scratch =
      fs::join(fs::parent_of(backup), "." + std::string(kBackupFile) + "." + fs::unique_tag() + ".tmp");
  bool made = fs.link(main, scratch) == 0;
  if (made && fs.sync_path(scratch) != 0) {
    fs.remove(scratch);
    made = false;
  }
  if (!made) {
    std::string old;
    made =
        fs.read_file(main, old, kWorkspaceLimit) == 0 && fs::write_temp_beside(fs, backup, old, scratch) == 0;
  }
  if (!made) return;
  fs::replace_durably(fs, scratch, backup);
  // Renaming a name onto another link of the same file changes nothing and keeps both names, so the scratch
  // name is dropped in every case.
  fs.remove(scratch);
}

}  // namespace

StoredText classify_workspace_text(std::string_view text) {
  JsonChecker checker(text);
  if (!checker.object()) return StoredText::not_object;
  return checker.holds_workspace_member() ? StoredText::workspace : StoredText::no_workspace;
}

bool is_workspace_text(std::string_view text) { return JsonChecker(text).object(); }

Result<std::string> app_data_dir(fs::FileSystem& fs) {
  const auto base = base_dir();
  if (!base) return fail(kNoAppDataDir);
  std::string dir = fs::join(*base, kDataFolderName);
  if (const int err = fs::create_directories(fs, dir, 0700)) {
    return fail(kCannotCreateDataDir + fs::failure_text(err, fs::Access::write));
  }
  return dir;
}

Result<std::string> get_data_dir(fs::FileSystem& fs) {
  auto dir = app_data_dir(fs);
  if (!dir) return dir;
  return utf8::to_valid(*dir);
}

std::string get_app_version() { return std::string(config::kVersion); }

namespace {

// What one stored file holds.
struct StoredFile {
  StoredState state = StoredState::absent;
  std::string text;    // what was read (the bytes of a file that is not UTF-8 too)
  std::string reason;  // why it cannot be used
};

// What a whole stored text that is UTF-8 holds; `reason` says why it cannot be used.
StoredState state_of_text(std::string_view text, std::string& reason) {
  if (unicode::is_blank(text)) return StoredState::blank;
  switch (classify_workspace_text(text)) {
    case StoredText::not_object:
      reason = "the file is not a complete JSON object";
      return StoredState::unusable;
    case StoredText::no_workspace:
      reason = "the file holds none of the workspace's members";
      return StoredState::no_workspace;
    case StoredText::workspace:
      break;
  }
  return StoredState::workspace;
}

StoredFile examine(fs::FileSystem& fs, const std::string& path, const char* phrase) {
  StoredFile f;
  fs::Kind kind = fs::Kind::missing;
  if (fs.status(path, kind) != 0 || kind == fs::Kind::missing) return f;
  std::string reason;
  if (auto error = read_text(fs, path, f.text)) {
    f.state = StoredState::unusable;
    reason = *error;
  } else {
    f.state = state_of_text(f.text, reason);
  }
  if (!reason.empty()) f.reason = phrase + reason;
  return f;
}

// `head` less a character that the end of what was read cut in two.
std::string_view whole_characters(std::string_view head) {
  std::size_t at = head.size();
  std::size_t follow = 0;  // continuation bytes at the end
  while (at > 0 && follow < 3 && (static_cast<unsigned char>(head[at - 1]) & 0xC0) == 0x80) {
    --at;
    ++follow;
  }
  if (at == 0) return head;
  const auto lead = static_cast<unsigned char>(head[at - 1]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > follow + 1 ? head.substr(0, at - 1) : head;
}

}  // namespace

LoadSource load_source(StoredState main, StoredState backup) {
  if (main == StoredState::workspace) return LoadSource::main;
  if (main == StoredState::no_workspace)
    return backup == StoredState::workspace ? LoadSource::backup : LoadSource::main;
  if (backup == StoredState::workspace || backup == StoredState::no_workspace) return LoadSource::backup;
  return LoadSource::none;
}

StoredState examine_start(const std::string& path, std::size_t max_bytes, std::string& head) {
  bool whole = false;
  const int err = fs::read_start(path, head, max_bytes, whole);
  if (err == ENOENT || err == ENOTDIR) return StoredState::absent;
  if (err != 0) return StoredState::unusable;
  std::string reason;
  if (whole) return utf8::is_valid(head) ? state_of_text(head, reason) : StoredState::unusable;
  const std::string_view start = whole_characters(head);
  if (!utf8::is_valid(start)) return StoredState::unusable;
  // What the start shows of a longer file: a blank start may yet be followed by anything.
  const std::size_t first = start.find_first_not_of(" \t\n\r");
  if (first != std::string_view::npos && start[first] != '{' && !unicode::is_blank(start))
    return StoredState::unusable;
  return StoredState::workspace;
}

// The main file is read first. One that cannot be used is set aside and the backup read instead; so is a
// JSON object that holds nothing of a workspace when the backup holds one, since the next save would
// otherwise make it the backup and the backup's contracts would be in no file. A blank main file counts as
// missing. Without a backup that holds a workspace such an object is returned as it is: the page keeps
// members it does not know and writes them back.
//
// A file set aside is reported once: a linked file that keeps its damaged text (it could not be emptied) is
// found again at every start, and its bytes, kept by an earlier load, are neither copied nor reported again.
Result<LoadedWorkspace> load_workspace(fs::FileSystem& fs) {
  const auto dir = app_data_dir(fs);
  if (!dir) return fail(dir.error());
  const std::string main_path = fs::join(*dir, kMainFile);
  const std::string backup_path = fs::join(*dir, kBackupFile);
  keep_in_place(std::nullopt);
  LoadedWorkspace loaded;
  StoredFile main = examine(fs, main_path, kReadMainFailed);
  if (main.state == StoredState::workspace) {
    loaded.text = std::move(main.text);
    return loaded;
  }
  const auto put_aside = [&](const std::string& path, const StoredFile& f, const char* prefix) -> Status {
    auto moved = set_aside(fs, *dir, path, prefix, f.text.empty() ? nullptr : &f.text);
    if (!moved) return fail(f.reason + kCannotSetAside + moved.error());
    if (!moved->emptied && path == main_path) keep_in_place(fs::file_id(main_path));
    if (moved->earlier) return ok_status();
    loaded.set_aside.push_back(moved->path);
    if (loaded.problem.empty()) loaded.problem = f.reason;
    return ok_status();
  };
  if (main.state == StoredState::unusable) {
    if (const Status s = put_aside(main_path, main, kUnreadablePrefix); !s) return fail(s.error());
  }
  StoredFile backup = examine(fs, backup_path, kReadBackupFailed);
  if (backup.state == StoredState::unusable) {
    if (const Status s = put_aside(backup_path, backup, kBackupUnreadablePrefix); !s) return fail(s.error());
  }
  const LoadSource source = load_source(main.state, backup.state);
  if (source == LoadSource::main) {
    loaded.text = std::move(main.text);
    return loaded;
  }
  if (main.state == StoredState::no_workspace) {
    if (const Status s = put_aside(main_path, main, kUnreadablePrefix); !s) return fail(s.error());
  } else if (main.state == StoredState::blank && source == LoadSource::backup) {
    if (!drop_blank_main(fs, main_path)) keep_in_place(fs::file_id(main_path));
  }
  if (source == LoadSource::backup) {
    loaded.text = std::move(backup.text);
    loaded.from_backup = true;
  }
  return loaded;
}

Result<std::optional<std::string>> load_workspace_data(fs::FileSystem& fs) {
  auto loaded = load_workspace(fs);
  if (!loaded) return fail(loaded.error());
  return std::move(loaded->text);
}

namespace {

// Where a save puts the workspace text: the data folder and the workspace file in it, or the failure.
struct SaveTarget {
  std::string dir, main;
};

Result<SaveTarget> save_target(fs::FileSystem& fs) {
  const auto dir = app_data_dir(fs);
  if (!dir) return fail(dir.error());
  std::string main;
  if (const int err = fs::resolve_link(fs::join(*dir, kMainFile), main)) {
    return fail(kSaveFailed + std::string(kMainFile) +
                " là liên kết tới một tệp không truy cập được: " + fs::failure_text(err, fs::Access::read));
  }
  return SaveTarget{*dir, std::move(main)};
}

// A size in whole MiB, rounded up.
std::string mib_of(std::size_t bytes) { return std::to_string((bytes + fs::kMiB - 1) / fs::kMiB); }

std::string too_large_text(std::size_t bytes) { return kTooLargeToSave + mib_of(bytes) + kTooLargeToSaveEnd; }

std::string too_large_to_export_text(std::size_t bytes) {
  return kExportFailed + std::string("dữ liệu quá lớn (") + mib_of(bytes) + " MiB, giới hạn " +
         mib_of(kExportLimit) + " MiB)";
}

// The new text is complete in `temp` (flushed and closed): the previous main file becomes the backup, then
// `temp` replaces the main file by a rename. `temp` is gone afterwards either way.
Status install(fs::FileSystem& fs, const SaveTarget& target, const std::string& temp) {
  // An empty main file holds nothing to keep (loading empties a linked one that could not be used), nor
  // does one that loading found unusable and could not clear away.
  fs::Kind kind = fs::Kind::missing;
  if (fs.status(target.main, kind) == 0 && kind != fs::Kind::missing && !is_empty_file(fs, target.main) &&
      !is_kept_in_place(target.main))
    rotate_backup(fs, target.main, fs::join(target.dir, kBackupFile));
  if (const int err = fs::replace_durably(fs, temp, target.main)) {
    fs.remove(temp);
    return fail(kSaveFailed + fs::failure_text(err, fs::Access::write));
  }
  return ok_status();
}

// is_workspace_text over a whole file, read in place: a save in parts is checked once all of it is on the
// disk, without a second copy of a text that may have hundreds of megabytes.
bool file_is_workspace_text(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      ::madvise(map, size, MADV_SEQUENTIAL);
      ok = is_workspace_text(std::string_view(static_cast<const char*>(map), size));
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return ok;
}

constexpr const char* kKeptEnd = "; tệp đã lưu trước đó được giữ nguyên.";

std::string no_open_text(bool workspace) {
  return workspace
             ? "lượt lưu theo phần này không còn mở (đã có lượt lưu mới hơn, hoặc lượt này đã kết thúc)"
             : "lượt ghi theo phần này không còn mở (đã có lượt ghi mới hơn, hoặc lượt này đã kết thúc)";
}

constexpr const char* kNoHeldLoad =
    "lượt đọc theo phần này không còn mở (đã có lượt đọc mới hơn, hoặc lượt này đã kết thúc)";

}  // namespace

// The new text is on the disk (a temporary file of its own, flushed) before anything else changes; the
// previous main file then becomes the backup by a rename, and the temporary file replaces the main file by a
// rename, so "workspace.json" always names a complete old or complete new text. A "workspace.json" that is a
// symbolic link is written through: the file it names is replaced, and the link stays.
Status save_workspace_data(const std::string& json, fs::FileSystem& fs) {
  if (json.size() > kWorkspaceLimit) return fail(too_large_text(json.size()));
  if (!is_workspace_text(json)) return fail(kNotAWorkspace);
  const auto target = save_target(fs);
  if (!target) return fail(target.error());
  std::string temp;
  if (const int err = fs::write_temp_beside(fs, target->main, json, temp))
    return fail(kWriteTempFailed + fs::failure_text(err, fs::Access::write));
  return install(fs, *target, temp);
}

PartedSave::~PartedSave() { discard(); }

std::string PartedSave::failed(const std::string& why) const {
  return (target_ == Target::workspace ? kSaveFailed : kExportFailed) + why + kKeptEnd;
}

void PartedSave::drop(fs::FileSystem& fs) {
  if (!open_) return;
  fs.close(open_->fd);
  fs.remove(open_->temp);
  open_.reset();
}

void PartedSave::discard(fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  drop(fs);
}

// A fresh name per save or load in parts: an id of an earlier one, of this run or of an earlier page, never
// matches.
namespace {
// 128 random bits from the system's secure source, in hexadecimal: an id can be neither guessed nor counted
// up to.
std::string fresh_parted_id() {
  [[maybe_unused]] static const int ready = sodium_init();
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}
}  // namespace

// Called with the lock held and the earlier save dropped: opens the temporary file beside `save.main`.
Result<std::string> PartedSave::open(Open save, fs::FileSystem& fs) {
  if (const int err = fs::open_temp_beside(fs, save.main, save.temp, save.fd)) {
    return fail((target_ == Target::workspace ? kWriteTempFailed : kExportFailed) +
                fs::failure_text(err, fs::Access::write));
  }
  save.id = fresh_parted_id();
  open_ = std::move(save);
  return open_->id;
}

Result<std::string> PartedSave::begin(fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  drop(fs);
  if (target_ != Target::workspace) return fail(failed("no workspace save"));
  const auto target = save_target(fs);
  if (!target) return fail(target.error());
  Open save;
  save.dir = target->dir;
  save.main = target->main;
  return open(std::move(save), fs);
}

Result<std::string> PartedSave::begin_file(const std::string& path, fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  drop(fs);
  if (target_ != Target::chosen_file) return fail(failed("no backup file"));
  Open save;
  save.dir = fs::parent_of(path);
  save.main = path;
  if (const int err = fs::create_directories(fs, save.dir, 0777)) {
    return fail(kCannotCreateTargetDir + fs::failure_text(err, fs::Access::write));
  }
  return open(std::move(save), fs);
}

Status PartedSave::append(const std::string& id, std::uint32_t index, std::string_view text,
                          fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  if (!open_ || open_->id != id) return fail(failed(no_open_text(target_ == Target::workspace)));
  if (index != open_->parts) {
    const std::string why =
        "phần " + std::to_string(index) + " đến sai thứ tự (chờ phần " + std::to_string(open_->parts) + ")";
    drop(fs);
    return fail(failed(why));
  }
  const bool workspace = target_ == Target::workspace;
  if (text.size() > (workspace ? kWorkspaceLimit : kExportLimit) - open_->bytes) {
    const std::size_t bytes = open_->bytes + text.size();
    drop(fs);
    return fail(workspace ? too_large_text(bytes) : too_large_to_export_text(bytes));
  }
  if (const int err = fs.write_all(open_->fd, text)) {
    drop(fs);
    return fail((target_ == Target::workspace ? kWriteTempFailed : kExportFailed) +
                fs::failure_text(err, fs::Access::write));
  }
  open_->bytes += text.size();
  ++open_->parts;
  return ok_status();
}

Result<std::string> PartedSave::commit(const std::string& id, std::uint32_t parts, fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  const bool workspace = target_ == Target::workspace;
  if (!open_ || open_->id != id) return fail(failed(no_open_text(workspace)));
  Open save = std::move(*open_);
  open_.reset();
  int err = parts == save.parts ? fs.sync(save.fd) : 0;
  const int close_err = fs.close(save.fd);
  if (parts != save.parts) {
    fs.remove(save.temp);
    return fail(failed(std::string(workspace ? "lượt lưu" : "lượt ghi") + " nhận " +
                       std::to_string(save.parts) + " phần, không phải " + std::to_string(parts)));
  }
  if (err == 0) err = close_err;
  if (err != 0) {
    fs.remove(save.temp);
    return fail((workspace ? kWriteTempFailed : kExportFailed) + fs::failure_text(err, fs::Access::write));
  }
  if (workspace && !file_is_workspace_text(save.temp)) {
    fs.remove(save.temp);
    return fail(kNotAWorkspace);
  }
  if (workspace) {
    if (const Status installed = install(fs, SaveTarget{save.dir, save.main}, save.temp); !installed) {
      return fail(installed.error());
    }
    return save.main;
  }
  if (const int replaced = fs::replace_durably(fs, save.temp, save.main)) {
    fs.remove(save.temp);  // after a rename that took place the name is gone and this is harmless
    return fail(kExportFailed + fs::failure_text(replaced, fs::Access::write));
  }
  return save.main;
}

PartedSave& workspace_parted_save() {
  static PartedSave save(PartedSave::Target::workspace);
  return save;
}

PartedSave& backup_parted_export() {
  static PartedSave save(PartedSave::Target::chosen_file);
  return save;
}

std::string PartedLoad::failed(const std::string& why) const {
  return (source_ == Source::workspace ? kReadMainFailed : kImportFailed) + why;
}

void PartedLoad::hold(std::string text_in, Begun& begun) {
  Held held;
  held.text = std::move(text_in);
  // Each part ends before the first byte of a character, or at the end: the text was checked to be UTF-8.
  const std::string& text = held.text;
  const auto inside = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = std::min(from + part_bytes_, text.size());
    while (end > from && inside(end)) --end;
    if (end == from) {  // a part too small for one character still carries it whole
      end = from + 1;
      while (inside(end)) ++end;
    }
    held.ends.push_back(end);
    from = end;
  }
  held.id = fresh_parted_id();
  begun.id = held.id;
  begun.parts = static_cast<std::uint32_t>(held.ends.size());
  held_ = std::move(held);
}

Result<PartedLoad::Begun> PartedLoad::begin(fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  if (prepared_) {
    auto begun = std::move(*prepared_);
    prepared_.reset();
    return begun;
  }
  return begin_locked(fs);
}

void PartedLoad::prepare(fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  prepared_.reset();
  // Only a read that worked is kept: after a failure the page's own begin tries again.
  try {
    auto begun = begin_locked(fs);
    if (begun) prepared_.emplace(std::move(begun));
  } catch (...) {
    held_.reset();
  }
}

void PartedLoad::forget_prepared() {
  std::lock_guard lock(mutex_);
  if (!prepared_) return;
  prepared_.reset();
  held_.reset();
}

Result<PartedLoad::Begun> PartedLoad::begin_locked(fs::FileSystem& fs) {
  held_.reset();  // the earlier load's text goes before the next one is read
  if (source_ != Source::workspace) return fail(failed("no workspace load"));
  auto loaded = load_workspace(fs);
  if (!loaded) return fail(loaded.error());
  Begun begun;
  begun.from_backup = loaded->from_backup;
  begun.set_aside = std::move(loaded->set_aside);
  begun.problem = std::move(loaded->problem);
  if (loaded->text) hold(std::move(*loaded->text), begun);
  return begun;
}

Result<PartedLoad::Begun> PartedLoad::begin_file(const std::string& path, fs::FileSystem& fs) {
  std::lock_guard lock(mutex_);
  held_.reset();  // the earlier text goes before the next one is read, also when this read fails
  if (source_ != Source::chosen_file) return fail(failed("no backup file"));
  auto text = import_backup_file(path, fs);
  if (!text) return fail(text.error());
  Begun begun;
  hold(std::move(*text), begun);
  return begun;
}

Result<std::string> PartedLoad::part(const std::string& id, std::uint32_t index) {
  std::lock_guard lock(mutex_);
  if (!held_ || held_->id != id) return fail(failed(kNoHeldLoad));
  if (index >= held_->ends.size()) {
    return fail(failed("phần " + std::to_string(index) + " không có (dữ liệu có " +
                       std::to_string(held_->ends.size()) + " phần)"));
  }
  const std::size_t from = index == 0 ? 0 : held_->ends[index - 1];
  return held_->text.substr(from, held_->ends[index] - from);
}

Status PartedLoad::end(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (!held_ || held_->id != id) return fail(failed(kNoHeldLoad));
  held_.reset();
  return ok_status();
}

void PartedLoad::release() {
  std::lock_guard lock(mutex_);
  held_.reset();
  prepared_.reset();
}

PartedLoad& workspace_parted_load() {
  static PartedLoad load;
  return load;
}

PartedLoad& backup_parted_import() {
  static PartedLoad import(kLoadPartBytes, PartedLoad::Source::chosen_file);
  return import;
}

Result<std::string> export_backup_file(const std::string& path, const std::string& json, fs::FileSystem& fs) {
  const std::string parent = fs::parent_of(path);
  if (const int err = fs::create_directories(fs, parent, 0777)) {
    return fail(kCannotCreateTargetDir + fs::failure_text(err, fs::Access::write));
  }
  if (const int err = fs::write_file_atomically(fs, path, json))
    return fail(kExportFailed + fs::failure_text(err, fs::Access::write));
  return path;
}

Result<std::string> import_backup_file(const std::string& path, fs::FileSystem& fs) {
  std::string text;
  if (auto reason = read_text(fs, path, text)) return fail(kImportFailed + *reason);
  return text;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    dir_ = std::move(other.dir_);
    other.fd_ = -1;
    other.dir_.clear();
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

InstanceLock::Outcome InstanceLock::acquire(const std::string& data_dir) {
  if (fd_ >= 0) return Outcome::acquired;
  const std::string path = fs::join(data_dir, kLockFile);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Outcome::unavailable;
  // An open-file lock: released by the system when the program ends, however it ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? Outcome::held_elsewhere : Outcome::unavailable;
  }
  fd_ = fd;
  dir_ = data_dir;
  return Outcome::acquired;
}

namespace {

// ".workspace.json.<tag>.tmp" or ".workspace.backup.json.<tag>.tmp", the tag being fs::unique_tag's.
bool is_own_temp_name(std::string_view name) {
  constexpr std::size_t kTag = 8;
  constexpr std::string_view kEnd = ".tmp";
  for (const std::string_view file : {std::string_view(kMainFile), std::string_view(kBackupFile)}) {
    if (name.size() != 1 + file.size() + 1 + kTag + kEnd.size()) continue;
    if (name[0] != '.' || name.substr(1, file.size()) != file || name[1 + file.size()] != '.') continue;
    if (name.substr(name.size() - kEnd.size()) != kEnd) continue;
    const std::string_view tag = name.substr(2 + file.size(), kTag);
    if (std::all_of(tag.begin(), tag.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
      return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> remove_leftover_temp_files(const InstanceLock& lock) {
  std::vector<std::string> removed;
  if (!lock.held()) return removed;
  DIR* folder = ::opendir(lock.data_dir().c_str());
  if (folder == nullptr) return removed;
  const int dir_fd = ::dirfd(folder);
  while (const dirent* entry = ::readdir(folder)) {
    if (!is_own_temp_name(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dir_fd, entry->d_name, 0) == 0) removed.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  return removed;
}

WakeAnswer wake_running_instance(const std::string& data_dir, int answer_ms) {
  const std::string path = fs::join(data_dir, kWakeSocket);
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return WakeAnswer::unreachable;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return WakeAnswer::unreachable;
  std::string answer;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    // The answer is one short line; the program closes the connection after it.
    pollfd ready{fd, POLLIN, 0};
    char buffer[32];
    while (answer.size() < sizeof buffer && ::poll(&ready, 1, answer_ms) > 0) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      answer.append(buffer, std::size_t(n));
      if (answer.find('\n') != std::string::npos) break;
    }
  }
  ::close(fd);
  if (answer == kWakeRaised) return WakeAnswer::raised;
  if (answer == kWakeClosing) return WakeAnswer::closing;
  return WakeAnswer::unreachable;
}

}  // namespace quenlar::storage
