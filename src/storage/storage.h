#pragma once
// The data folder, the workspace file with its one-generation backup, and backup files at chosen paths.
// The workspace text is stored and returned exactly as the page sends it; it is never parsed here.
#include <optional>
#include <string>

#include "common/fs_seam.h"
#include "common/result.h"

namespace quenlar::storage {

inline constexpr const char* kDataFolderName = "QuenlarStudio";
inline constexpr const char* kMainFile = "workspace.json";
inline constexpr const char* kBackupFile = "workspace.backup.json";
// The largest workspace or backup file that is read: the workspace keeps its images inline, yet a file past
// this is no workspace of ours (and would not fit the page either).
inline constexpr std::size_t kWorkspaceLimit = 256 * fs::kMiB;

// The data folder ($XDG_DATA_HOME, else ~/.local/share, else the configuration folder; joined with
// "QuenlarStudio"), created when missing. Looked up anew on every call.
Result<std::string> app_data_dir(fs::FileSystem& fs = fs::real_file_system());

// Command bodies.
Result<std::string> get_data_dir(fs::FileSystem& fs = fs::real_file_system());
std::string get_app_version();
Result<std::optional<std::string>> load_workspace_data(fs::FileSystem& fs = fs::real_file_system());
Status save_workspace_data(const std::string& json, fs::FileSystem& fs = fs::real_file_system());
Result<std::string> export_backup_file(const std::string& path, const std::string& json,
                                       fs::FileSystem& fs = fs::real_file_system());
Result<std::string> import_backup_file(const std::string& path, fs::FileSystem& fs = fs::real_file_system());

}  // namespace quenlar::storage
