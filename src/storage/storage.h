#pragma once
// The data folder, the workspace file with its one-generation backup, and backup files at chosen paths.
// The workspace text is stored and returned exactly as the page sends it. Loading only checks that a stored
// text is a JSON object with a workspace member, so that a damaged file is set aside and the backup read in
// its place; saving refuses a text that is not one complete JSON object, which could never be loaded again.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fs_seam.h"
#include "common/result.h"

namespace quenlar::storage {

inline constexpr const char* kDataFolderName = "QuenlarStudio";
inline constexpr const char* kMainFile = "workspace.json";
inline constexpr const char* kBackupFile = "workspace.backup.json";
inline constexpr const char* kUnreadablePrefix = "workspace.unreadable-";
inline constexpr const char* kBackupUnreadablePrefix = "workspace.backup.unreadable-";
// The largest workspace or backup file that is read: the workspace keeps its images inline, yet a file past
// this is no workspace of ours (and would not fit the page either).
// The same limit holds for saving, so that nothing is saved that could not be loaded again.
inline constexpr std::size_t kWorkspaceLimit = 256 * fs::kMiB;
// The largest backup file that an export writes. A workspace that has grown past kWorkspaceLimit in a run can
// no longer be saved; its backup export is the clerk's way to keep that run's work, so it takes more.
inline constexpr std::size_t kExportLimit = 1024 * fs::kMiB;

// What loading found. A stored file that cannot be read or is no JSON object, and a main file that holds
// none of the workspace's members beside a backup that holds a workspace, is set aside before anything can
// overwrite it ("workspace.unreadable-<UTC stamp>.json", for the backup
// "workspace.backup.unreadable-<UTC stamp>.json"), and the next file is tried. A main file that is a
// symbolic link stays one: the bytes of the file it names are copied aside and that file is emptied; when
// it cannot be emptied (a folder the user cannot write), it keeps its text, which no save then makes the
// backup, and later loads, finding the same bytes kept, make no second copy and report none.
struct LoadedWorkspace {
  std::optional<std::string> text;  // the stored text, or none when nothing usable is stored
  bool from_backup = false;         // the text is the backup's: the main file was missing, blank or set aside
  std::vector<std::string> set_aside;  // full paths of the files set aside by this load
  std::string problem;                 // why a file was set aside ("" when none was)
};

// What a stored file holds, as loading sees it: nothing there; a blank text; something that cannot be read
// or is no JSON object; a JSON object with none of the workspace's members; a workspace.
enum class StoredState { absent, blank, unusable, no_workspace, workspace };
// Which file loading takes its text from: the main file when it holds a workspace, or an object of no
// workspace beside a backup that holds none either; else the backup when it can be used; else neither.
enum class LoadSource { none, main, backup };
LoadSource load_source(StoredState main, StoredState backup);
// What the start of a stored file shows, read without waiting and without reading more than `max_bytes`
// (into `head`): only a regular file is read, links followed, so a pipe, a device or a folder is unusable at
// once. A file read whole is judged as loading judges it; of a longer one, a start that is not UTF-8 or opens
// no JSON object is unusable, and any other counts as a workspace.
StoredState examine_start(const std::string& path, std::size_t max_bytes, std::string& head);

// Whether a stored text can be a workspace at all: one complete JSON object (UTF-8 validity aside).
bool is_workspace_text(std::string_view text);

// What a stored text holds: no complete JSON object; an object with none of the workspace's root members
// ("schemaVersion", "theme", "settings", "partyAProfiles", "defaultPartyAId", "partyBDirectory",
// "legalBasisLibrary", "customTemplates", "signatures", "contracts"); or a workspace.
enum class StoredText { not_object, no_workspace, workspace };
StoredText classify_workspace_text(std::string_view text);

// The data folder ($XDG_DATA_HOME, else ~/.local/share, else the configuration folder; joined with
// "QuenlarStudio"), created when missing. Looked up anew on every call.
Result<std::string> app_data_dir(fs::FileSystem& fs = fs::real_file_system());

// Command bodies.
Result<std::string> get_data_dir(fs::FileSystem& fs = fs::real_file_system());
std::string get_app_version();
Result<LoadedWorkspace> load_workspace(fs::FileSystem& fs = fs::real_file_system());
// The text that `load_workspace` gives, for callers that need nothing else.
Result<std::optional<std::string>> load_workspace_data(fs::FileSystem& fs = fs::real_file_system());
Status save_workspace_data(const std::string& json, fs::FileSystem& fs = fs::real_file_system());

// A workspace text that arrives in parts, for a text too large to cross to the program in one piece: `begin`
// opens a temporary file beside the workspace file, each part is appended to it in order, and `commit` puts
// it in place as save_workspace_data does (the previous file becomes the backup, the temporary file is
// renamed over the workspace file). One such save is open at a time: a later `begin` or a whole save drops
// the open one and its temporary file. A part or a commit that names no open save is refused and changes
// nothing on disk; a part that cannot be written, comes out of order or passes the size limit ends its save,
// and the stored files stay as they were. Safe to call from any thread.
//
// The same carries a backup export to a file the user chose (Target::chosen_file, `begin_file`): its folder
// is made as for a whole export, the commit renames the temporary file over the chosen path and gives that
// path, and failures say so in the export's words. Such a save is independent of the workspace's own.
class PartedSave {
 public:
  enum class Target { workspace, chosen_file };
  explicit PartedSave(Target target = Target::workspace) : target_(target) {}
  PartedSave(const PartedSave&) = delete;
  PartedSave& operator=(const PartedSave&) = delete;
  ~PartedSave();

  // Opens a new save of the workspace file (Target::workspace); gives its id, which every part and the commit
  // name.
  Result<std::string> begin(fs::FileSystem& fs = fs::real_file_system());
  // Opens a new save of a backup file at `path`, a full path (Target::chosen_file).
  Result<std::string> begin_file(const std::string& path, fs::FileSystem& fs = fs::real_file_system());
  // Appends part `index` (0, 1, 2, … in order).
  Status append(const std::string& id, std::uint32_t index, std::string_view text,
                fs::FileSystem& fs = fs::real_file_system());
  // Puts the text of `parts` parts in place; gives the path written (the workspace file, or the chosen file).
  Result<std::string> commit(const std::string& id, std::uint32_t parts,
                             fs::FileSystem& fs = fs::real_file_system());
  // Drops the open save, if any, and its temporary file.
  void discard(fs::FileSystem& fs = fs::real_file_system());

 private:
  struct Open {
    std::string id;
    std::string dir, main, temp;
    int fd = -1;
    std::size_t bytes = 0;
    std::uint32_t parts = 0;
  };
  Result<std::string> open(Open save, fs::FileSystem& fs);
  void drop(fs::FileSystem& fs);
  // What a failure says: the workspace's save or the export's words.
  std::string failed(const std::string& why) const;

  Target target_;
  std::mutex mutex_;
  std::optional<Open> open_;
};

// The program's one parted save of the workspace file.
PartedSave& workspace_parted_save();
// The program's one parted backup export.
PartedSave& backup_parted_export();

// The largest part of a stored text that one answer to the page carries, in bytes.
inline constexpr std::size_t kLoadPartBytes = fs::kMiB;

// A stored workspace handed to the page in parts, for a text too large to cross in one answer: `begin` reads
// and checks the stored files exactly as load_workspace does (setting aside what cannot be used, falling back
// to the backup), keeps the text and tells how many parts it has; each part is at most kLoadPartBytes and
// ends on a character boundary; `end` lets the text go. One load is held at a time: a later `begin` lets the
// earlier one go. A part or an end that names no held load is refused and changes nothing. Safe to call from
// any thread.
//
// The same carries a backup file that is being restored (Source::chosen_file, `begin_file`): the file is read
// and checked exactly as import_backup_file does, and failures say so in the restore's words.
class PartedLoad {
 public:
  enum class Source { workspace, chosen_file };
  struct Begun {
    std::optional<std::string> id;  // none when nothing usable is stored
    std::uint32_t parts = 0;
    bool from_backup = false;
    std::vector<std::string> set_aside;
    std::string problem;
  };

  explicit PartedLoad(std::size_t part_bytes = kLoadPartBytes, Source source = Source::workspace)
      : part_bytes_(part_bytes), source_(source) {}
  PartedLoad(const PartedLoad&) = delete;
  PartedLoad& operator=(const PartedLoad&) = delete;

  Result<Begun> begin(fs::FileSystem& fs = fs::real_file_system());
  // Reads the backup file at `path`, a full path (Source::chosen_file); a text is always held, also an empty
  // one.
  Result<Begun> begin_file(const std::string& path, fs::FileSystem& fs = fs::real_file_system());
  // Reads and checks the stored workspace as `begin` does, ahead of the page's asking, so that the read runs
  // while the page is still starting: the next `begin` gives this result (the same files set aside, the same
  // text held) instead of reading again. A save of the workspace in between drops it (`forget_prepared`); a
  // read that fails is not kept.
  void prepare(fs::FileSystem& fs = fs::real_file_system());
  // Drops a prepared result that no `begin` took, and the text it holds: the stored files change.
  void forget_prepared();
  // Part `index` (0 ≤ index < parts) of the held text.
  Result<std::string> part(const std::string& id, std::uint32_t index);
  // Lets the held text go.
  Status end(const std::string& id);
  // Lets any held text go.
  void release();

 private:
  struct Held {
    std::string id;
    std::string text;
    std::vector<std::size_t> ends;  // where each part ends in `text`
  };
  // Holds `text` in parts under a fresh id; called with the lock held.
  void hold(std::string text, Begun& begun);
  // `begin` with the lock held.
  Result<Begun> begin_locked(fs::FileSystem& fs);
  // What a refusal says: the load's or the restore's words.
  std::string failed(const std::string& why) const;

  std::size_t part_bytes_;
  Source source_;
  std::mutex mutex_;
  std::optional<Held> held_;
  std::optional<Result<Begun>> prepared_;
};

// The program's one parted load of the workspace file.
PartedLoad& workspace_parted_load();
// The program's one parted read of a backup file being restored.
PartedLoad& backup_parted_import();

Result<std::string> export_backup_file(const std::string& path, const std::string& json,
                                       fs::FileSystem& fs = fs::real_file_system());
Result<std::string> import_backup_file(const std::string& path, fs::FileSystem& fs = fs::real_file_system());

// One data folder, one running program: two copies autosaving one workspace would each overwrite the other's
// edits. The lock is held on "instance.lock" in the data folder for as long as the object lives; programs
// with other data folders are not affected.
class InstanceLock {
 public:
  enum class Outcome { acquired, held_elsewhere, unavailable };

  InstanceLock() = default;
  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_), dir_(std::move(other.dir_)) {
    other.fd_ = -1;
    other.dir_.clear();
  }
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  // Takes the lock of `data_dir`. `unavailable` when the lock file cannot be made (the program then runs
  // without it, as it would without the folder); `held_elsewhere` when a running program holds it.
  Outcome acquire(const std::string& data_dir);
  bool held() const { return fd_ >= 0; }
  // The data folder whose lock is held ("" when none is).
  const std::string& data_dir() const { return dir_; }

 private:
  int fd_ = -1;
  std::string dir_;
};

// Removes from the data folder what saves that were cut off (the program killed between the parts of a
// save, or before its rename) left there: the program's own temporary files, named "." + "workspace.json" or
// "workspace.backup.json" + "." + eight lower-case letters or digits + ".tmp". Nothing else is touched,
// neither other names nor anything that is not a regular file. Only the holder of the folder's lock does
// this, at start before its first save: no other program writes into the folder then. With `lock` not held
// nothing is removed. Gives the names removed.
std::vector<std::string> remove_leftover_temp_files(const InstanceLock& lock);

inline constexpr const char* kLockFile = "instance.lock";
// Where the program holding the lock listens for a second start that asks it to bring its window forward.
inline constexpr const char* kWakeSocket = "instance.sock";

// What the program that holds the lock answers a second start: one line.
inline constexpr std::string_view kWakeRaised = "raised\n";
inline constexpr std::string_view kWakeClosing = "closing\n";
enum class WakeAnswer { raised, closing, unreachable };

// Asks the program that holds the lock of `data_dir` to bring its window forward: `raised` when it did,
// `closing` when it is closing and will not, `unreachable` when it could not be reached or gave no answer
// within `answer_ms`.
WakeAnswer wake_running_instance(const std::string& data_dir, int answer_ms = 5000);

// What a second start on the same data folder says when the running program could not be reached.
inline constexpr const char* kAlreadyRunningText =
    "Quenlar Studio đang chạy với thư mục dữ liệu này; chương trình thứ hai không mở để không ghi đè dữ "
    "liệu.";

}  // namespace quenlar::storage
