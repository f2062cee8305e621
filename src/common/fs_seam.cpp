/*
 * Implements the file-system interface with POSIX calls and adds helpers built on it. Every call
 * reports a failure as its errno value. Two negative codes stand for reading something other than
 * a regular file and for reading more bytes than allowed. Both readers share one open-and-check
 * step and one bounded read loop. create_directories works only through the interface, so a test
 * double can fail any of its steps.
 */
#include "common/fs_seam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quenlar::fs {

namespace {

// An EINTR from close is reported as 0, the same as a clean close.
int retry_close(int fd) { return ::close(fd) == 0 || errno == EINTR ? 0 : errno; }

// Opens a regular file (links followed) for reading, without waiting: opening a pipe without a writer
// returns at once, and the type is checked before anything is read. Gives its size too.
int open_regular(const std::string& path, int& fd, std::uint64_t& size) {
  // O_NOCTTY keeps a terminal device from becoming the controlling terminal when it is opened.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat st {};
  // The type is checked on the open descriptor, so it belongs to the same file that is read
  // afterwards.
  int err = ::fstat(fd, &st) == 0 ? 0 : errno;
  if (err == 0 && !S_ISREG(st.st_mode)) err = kNotRegularFile;
  if (err != 0) {
    ::close(fd);
    fd = -1;
    return err;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

// Reads from `fd` until the end or until `out` holds `max` bytes. 0 or errno.
int read_up_to(int fd, std::string& out, std::size_t max) {
  char buf[1 << 16];
  while (out.size() < max) {
    // Each read asks for no more than the room left, so `out` never grows past `max`; a read of 0
    // bytes is the end of the file.
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return 0;
}

class RealFileSystem final : public FileSystem {
 public:
  int status(const std::string& path, Kind& kind) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      // A missing path, or one whose folder part is a file, is reported as a kind rather than an
      // error.
      if (errno == ENOENT || errno == ENOTDIR) {
        kind = Kind::missing;
        return 0;
      }
      return errno;
    }
    kind = S_ISREG(st.st_mode) ? Kind::file : S_ISDIR(st.st_mode) ? Kind::directory : Kind::other;
    return 0;
  }

  int read_file(const std::string& path, std::string& out, std::size_t limit) override {
    out.clear();
    int fd = -1;
    std::uint64_t size = 0;
    int err = open_regular(path, fd, size);
    if (err != 0) return err;
    // The size from fstat rejects an oversized file before any read. The read below catches a file
    // that grew: with limit 100, a file stated at 90 that has reached 150 reads 101 bytes and
    // fails.
    if (size > limit) err = kFileTooLarge;
    if (err == 0) {
      out.reserve(static_cast<std::size_t>(size));
      // One byte past the limit tells a file that grew while being read.
      err = read_up_to(fd, out, limit < SIZE_MAX ? limit + 1 : limit);
      if (err == 0 && out.size() > limit) err = kFileTooLarge;
    }
    ::close(fd);
    // On any failure `out` is left empty, never partly filled.
    if (err != 0) out.clear();
    return err;
  }

  int make_dir(const std::string& path, mode_t mode) override {
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
  }

  int open_write(const std::string& path, bool exclusive, int& fd) override {
    // O_NOFOLLOW refuses a symbolic link as the final name. O_EXCL and O_TRUNC are alternatives,
    // and the 0666 mode is narrowed by the process umask.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_EXCL : O_TRUNC);
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
  }

  int write_all(int fd, std::string_view bytes) override {
    while (!bytes.empty()) {
      // A short write only advances the view; the loop goes on until every byte is written.
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
  }

  int sync(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }

  int close(int fd) override { return retry_close(fd); }

  int sync_path(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    // Some file systems cannot flush a folder; that is no failure of ours.
    if (err == EINVAL || err == ENOTSUP) err = 0;
    ::close(fd);
    return err;
  }

  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
};

}  // namespace

FileSystem& real_file_system() {
  static RealFileSystem fs;
  return fs;
}

int read_start(const std::string& path, std::string& out, std::size_t max, bool& whole) {
  out.clear();
  whole = false;
  int fd = -1;
  std::uint64_t size = 0;
  if (const int err = open_regular(path, fd, size)) return err;
  // One byte more than wanted tells whether the file goes on.
  const int err = read_up_to(fd, out, max < SIZE_MAX ? max + 1 : max);
  ::close(fd);
  if (err != 0) {
    out.clear();
    return err;
  }
  // With max 4 and "abcdef", five bytes "abcde" are read, so `whole` is false and the text is cut
  // back to "abcd".
  whole = out.size() <= max;
  if (!whole) out.resize(max);
  return 0;
}

std::string error_text(int err) {
  if (err == kNotRegularFile) return "not a regular file";
  if (err == kFileTooLarge) return "the file is too large";
  char buf[256];
  // GNU strerror_r returns the text, which may or may not live in `buf`.
  const char* text = ::strerror_r(err, buf, sizeof buf);
  return std::string(text);
}

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // The last modification as nanoseconds: seconds times 10^9 plus the nanosecond part.
  return FileId{st.st_dev, st.st_ino,
                static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                S_ISREG(st.st_mode)};
}

std::string parent_of(const std::string& path) {
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names "a/b"
  // Worked cases: "a/b/" gives "a", "/c" gives "/", "/" gives "/" again, and "c" or "" gives "".
  const std::size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos || end == 0) return {};
  std::size_t cut = slash;
  while (cut > 0 && path[cut - 1] == '/') --cut;
  return cut == 0 ? "/" : path.substr(0, cut);
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out = dir;
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

int create_directories(FileSystem& fs, const std::string& path, mode_t mode) {
  if (path.empty()) return 0;
  Kind kind = Kind::missing;
  if (const int err = fs.status(path, kind)) return err;
  if (kind == Kind::directory) return 0;
  if (kind != Kind::missing) return EEXIST;
  const std::string parent = parent_of(path);
  // The root is its own parent, so the recursion stops there.
  if (!parent.empty() && parent != path) {
    // A parent that exists but is no folder makes this path impossible, so its EEXIST is reported
    // as ENOTDIR.
    if (const int err = create_directories(fs, parent, mode)) return err == EEXIST ? ENOTDIR : err;
  }
  const int err = fs.make_dir(path, mode);
  if (err == EEXIST) {  // made meanwhile by someone else
    if (fs.status(path, kind) == 0 && kind == Kind::directory) return 0;
  }
  return err;
}

}  // namespace quenlar::fs
