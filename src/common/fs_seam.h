#pragma once
// The file-system calls that storage makes, behind one small interface, so that tests can fail or stop any
// single step. Every call returns 0 or an errno value; nothing throws.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace quenlar::fs {

enum class Kind { missing, file, directory, other };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What is at `path` (following symbolic links). An error other than "missing" is returned as such.
  virtual int status(const std::string& path, Kind& kind) = 0;
  // The whole content of a file.
  virtual int read_file(const std::string& path, std::string& out) = 0;
  // One folder; EEXIST when something is there already.
  virtual int make_dir(const std::string& path, mode_t mode) = 0;
  // Opens for writing, creating the file or emptying it; with `exclusive`, fails with EEXIST instead.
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

// The system's own text for an errno value.
std::string error_text(int err);

// "a/b" from "a/b/c"; "/" from "/c"; "" when `path` has no folder part.
std::string parent_of(const std::string& path);
// `dir` + "/" + `name`, without doubling a trailing slash.
std::string join(const std::string& dir, std::string_view name);

// Creates `path` and every missing parent with `mode`; an existing folder is no error.
int create_directories(FileSystem& fs, const std::string& path, mode_t mode);

}  // namespace quenlar::fs
