/*
 * Writes a file by putting the bytes in a newly created scratch file in the same folder, flushing
 * and closing it, then renaming it over the target and flushing the folder, so the target holds
 * either its old or its new content. Every step goes through the FileSystem passed in and returns
 * 0 or an error number; a failing step removes the scratch file it made. resolve_link is separate
 * and works on the real file system: it gives the file a symbolic link finally names.
 */
#include "common/atomic_file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

#include "common/utf8.h"

namespace quenlar::fs {

std::string unique_tag() {
  // thread_local gives each thread its own generator, seeded from random_device mixed with the
  // process id; rng() % 36 picks one of the 36 characters for each of the eight places.
  static thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 8; ++i) out += kDigits[rng() % 36];
  return out;
}

int open_temp_beside(FileSystem& fs, const std::string& target, std::string& temp, int& fd) {
  const std::string dir = parent_of(target);
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // "." + name + "." + tag + ".tmp" stays within the longest name a folder entry can have.
  constexpr std::size_t kMaxName = 255, kAround = 1 + 1 + 8 + 4;
  const std::string_view kept = utf8::prefix_within(name, kMaxName - kAround);
  fd = -1;
  int err = EEXIST;
  // A name that already exists (EEXIST) gets a fresh tag, up to 16 tries; any other error ends the
  // loop at once and is returned with `temp` cleared.
  for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
    temp = join(dir, "." + std::string(kept) + "." + unique_tag() + ".tmp");
    err = fs.open_write(temp, true, fd);
  }
  if (err) temp.clear();
  return err;
}

int write_temp_beside(FileSystem& fs, const std::string& target, std::string_view bytes, std::string& temp) {
  int fd = -1;
  if (const int err = open_temp_beside(fs, target, temp, fd)) return err;
  int err = fs.write_all(fd, bytes);
  // The data is synced before the close and the rename, so the renamed file never points at
  // unwritten blocks; a close error counts only when writing and syncing succeeded.
  if (err == 0) err = fs.sync(fd);
  const int close_err = fs.close(fd);
  if (err == 0) err = close_err;
  if (err != 0) {
    fs.remove(temp);
    temp.clear();
  }
  return err;
}

int replace_durably(FileSystem& fs, const std::string& from, const std::string& to) {
  if (const int err = fs.rename(from, to)) return err;
  const std::string dir = parent_of(to);
  // A target with no folder part has an empty parent, so the current folder "." is synced.
  return fs.sync_path(dir.empty() ? "." : dir);
}

int write_file_atomically(FileSystem& fs, const std::string& target, std::string_view bytes) {
  std::string temp;
  if (const int err = write_temp_beside(fs, target, bytes, temp)) return err;
  const int err = replace_durably(fs, temp, target);
  if (err != 0) fs.remove(temp);  // after a rename that took place the name is gone and this is harmless
  return err;
}

int resolve_link(const std::string& path, std::string& resolved) {
  struct stat st {};
  // A path that cannot be lstat'ed, or that is no symbolic link, comes back unchanged with 0.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    resolved = path;
    return 0;
  }
  // realpath follows every link in the chain; a missing final file makes it fail, and its errno
  // (for example ENOENT) is returned.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return errno;
  resolved = real;
  ::free(real);
  return 0;
}

}  // namespace quenlar::fs
