#include "common/atomic_file_write.h"

#include <unistd.h>

#include <cerrno>
#include <random>

namespace quenlar::fs {

int write_durably(FileSystem& fs, const std::string& path, std::string_view bytes) {
  int fd = -1;
  if (const int err = fs.open_write(path, false, fd)) return err;
  int err = fs.write_all(fd, bytes);
  if (err == 0) err = fs.sync(fd);
  const int close_err = fs.close(fd);
  return err != 0 ? err : close_err;
}

int replace_durably(FileSystem& fs, const std::string& from, const std::string& to) {
  if (const int err = fs.rename(from, to)) return err;
  const std::string dir = parent_of(to);
  return fs.sync_path(dir.empty() ? "." : dir);
}

namespace {

std::string unique_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 8; ++i) out += kDigits[rng() % 36];
  return out;
}

}  // namespace

int write_file_atomically(FileSystem& fs, const std::string& target, std::string_view bytes) {
  const std::string dir = parent_of(target);
  const std::size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp;
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 16 && err == EEXIST; ++attempt) {
    temp = join(dir, "." + name + "." + unique_suffix() + ".tmp");
    err = fs.open_write(temp, true, fd);
  }
  if (err) return err;
  err = fs.write_all(fd, bytes);
  if (err == 0) err = fs.sync(fd);
  const int close_err = fs.close(fd);
  if (err == 0) err = close_err;
  if (err == 0) err = replace_durably(fs, temp, target);
  if (err != 0) fs.remove(temp);  // after a successful rename the name is gone and this is harmless
  return err;
}

}  // namespace quenlar::fs
