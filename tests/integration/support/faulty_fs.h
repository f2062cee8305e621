#pragma once
// The real file system with a counter on every call: the Nth call can fail with an errno value or stop the
// process on the spot, and calls can be kept in a log.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "common/fs_seam.h"

namespace quenlar::tests {

class FaultyFileSystem final : public fs::FileSystem {
 public:
  int fail_at = 0;  // 1-based call number that fails; 0 = none
  int fail_with = EIO;
  int kill_after = 0;  // 1-based call number after which the process is killed; 0 = none
  bool links_unsupported = false;
  int fail_rename = 0;  // errno value with which every rename fails (a read-only folder); 0 = none
  int calls = 0;
  std::vector<std::string> log;  // "op path" per call

  int status(const std::string& p, fs::Kind& k) override {
    return step("status " + p, [&] { return real().status(p, k); });
  }
  int read_file(const std::string& p, std::string& out, std::size_t limit) override {
    return step("read " + p, [&] { return real().read_file(p, out, limit); });
  }
  int make_dir(const std::string& p, mode_t m) override {
    return step("mkdir " + p, [&] { return real().make_dir(p, m); });
  }
  int open_write(const std::string& p, bool excl, int& fd) override {
    return step("open " + p, [&] { return real().open_write(p, excl, fd); });
  }
  int write_all(int fd, std::string_view bytes) override {
    // A failing write still leaves part of the text behind, as a full disk would.
    return step(
        "write",
        [&] { return real().write_all(fd, calls == fail_at ? bytes.substr(0, bytes.size() / 2) : bytes); },
        /*run_on_failure=*/true);
  }
  int sync(int fd) override {
    return step("fsync", [&] { return real().sync(fd); });
  }
  int close(int fd) override {
    // The descriptor is released even when the call is made to fail.
    return step(
        "close", [&] { return real().close(fd); }, /*run_on_failure=*/true);
  }
  int sync_path(const std::string& p) override {
    return step("fsync " + p, [&] { return real().sync_path(p); });
  }
  int rename(const std::string& a, const std::string& b) override {
    return step("rename " + a + " " + b,
                [&] { return fail_rename != 0 ? fail_rename : real().rename(a, b); });
  }
  int link(const std::string& a, const std::string& b) override {
    return step("link " + a + " " + b, [&] { return links_unsupported ? EPERM : real().link(a, b); });
  }
  int remove(const std::string& p) override {
    return step("remove " + p, [&] { return real().remove(p); });
  }

 private:
  static fs::FileSystem& real() { return fs::real_file_system(); }

  int step(std::string what, const std::function<int()>& op, bool run_on_failure = false) {
    ++calls;
    log.push_back(std::move(what));
    int err;
    if (calls == fail_at) {
      if (run_on_failure) op();
      err = fail_with;
    } else {
      err = op();
    }
    if (calls == kill_after) std::raise(SIGKILL);
    return err;
  }
};

}  // namespace quenlar::tests
