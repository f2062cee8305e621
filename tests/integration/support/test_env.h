#pragma once
// Test helpers for the host's file services: environment variables set for one test and stand-in programs
// placed on a test PATH.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "../../unit/common/temp_dir.h"

namespace quenlar::tests {

// Sets an environment variable for the lifetime of the guard.
class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Writes an executable shell script `name` into `dir`.
inline void write_program(const std::filesystem::path& dir, std::string_view name, std::string_view body) {
  const auto path = dir / name;
  tests::write_all(path.string(), "#!/bin/sh\n" + std::string(body));
  ::chmod(path.c_str(), 0755);
}

// A stand-in program body that appends each argument on a line of its own, then a line "--end--", to `log`.
inline std::string recording_body(const std::filesystem::path& log) {
  return "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log.string() + "'; done\necho --end-- >> '" +
         log.string() + "'\n";
}

// True when the process `pid` is gone, or a zombie waiting for whoever adopted it.
inline bool process_ended(pid_t pid) {
  const std::string stat = tests::read_all("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return stat.empty() || (paren != std::string::npos && stat.substr(paren + 2, 1) == "Z");
}

// Polls `condition` every 10 ms for up to `limit`; its last answer.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Waits (up to a few seconds) until `path` holds a line "--end--"; for programs started without waiting.
inline std::string wait_for_record(const std::filesystem::path& path) {
  for (int i = 0; i < 500; ++i) {
    std::string text = tests::read_all(path.string());
    if (text.find("--end--\n") != std::string::npos) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return tests::read_all(path.string());
}

}  // namespace quenlar::tests
