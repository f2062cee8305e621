#pragma once
// The file-system calls that storage makes, behind one small interface, so that tests can fail or stop any
// single step. Every call returns 0 or an errno value; nothing throws.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar::fs {

enum class Kind { missing, file, directory, other };

// Failures of read_file beyond errno values.
inline constexpr int kNotRegularFile = -2;  // a folder, a device, a pipe or a socket
inline constexpr int kFileTooLarge = -3;    // larger than the reader's limit

inline constexpr std::size_t kMiB = std::size_t(1) << 20;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What is at `path` (following symbolic links). An error other than "missing" is returned as such.
  virtual int status(const std::string& path, Kind& kind) = 0;
  // The whole content of a regular file (links followed) of at most `limit` bytes. Anything else fails at
  // once, without waiting for a writer (a pipe) or reading without end (a device).
  virtual int read_file(const std::string& path, std::string& out, std::size_t limit) = 0;
  // One folder; EEXIST when something is there already.
  virtual int make_dir(const std::string& path, mode_t mode) = 0;
  // Opens for writing, creating the file or emptying it; with `exclusive`, fails with EEXIST instead. A
  // symbolic link at `path` is never followed (ELOOP, or EEXIST with `exclusive`).
  virtual int open_write(const std::string& path, bool exclusive, int& fd) = 0;
  virtual int write_all(int fd, std::string_view bytes) = 0;
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  // Flushes a file or folder that is not open (a folder's entries after a rename, a hard-linked file).
  virtual int sync_path(const std::string& path) = 0;
  // Atomic replacement of `to`.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
};

// The operating system's file system.
FileSystem& real_file_system();

// The first `max` bytes of a regular file (links followed), or all of a shorter one; `whole` tells whether
// that is all of it. Anything else fails at once, as FileSystem::read_file does.
int read_start(const std::string& path, std::string& out, std::size_t max, bool& whole);

// The system's own text for an errno value, and a plain text for the failures of read_file. What a clerk
// reads comes from failure_text (common/failure_text.h).
std::string error_text(int err);

// "a/b" from "a/b/c"; "/" from "/c"; "" when `path` has no folder part.
std::string parent_of(const std::string& path);
// `dir` + "/" + `name`, without doubling a trailing slash.
std::string join(const std::string& dir, std::string_view name);

// Which file a path names (links followed): device, inode and last change, enough to tell one file from
// another that later took its name, or two names of one file apart.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  long long modified_ns = 0;
  bool regular = false;
  bool operator==(const FileId&) const = default;
};
std::optional<FileId> file_id(const std::string& path);

// Creates `path` and every missing parent with `mode`; an existing folder is no error.
int create_directories(FileSystem& fs, const std::string& path, mode_t mode);

}  // namespace quenlar::fs
