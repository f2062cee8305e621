/*
 * TempDir makes a uniquely named folder with mkdtemp under a base folder, which defaults to the
 * system temporary folder. It removes the folder and everything in it when destroyed. Copying is
 * deleted, so only one object owns and removes each folder. read_all, write_all and exists are
 * small file helpers for tests.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quenlar::tests {

class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = (base / "quenlar-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Folders made unreadable by a test must become removable again.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // tmp / "" gives the path with a trailing slash.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_all(const std::string& path, const std::string& bytes) {
  // Any existing content is truncated first.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace quenlar::tests
