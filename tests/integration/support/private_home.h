#pragma once
// The test program's own home: for as long as it runs, HOME, the XDG folders and TMPDIR point into a fresh
// folder, which goes when its tests have ended. What the office program writes on its way (its profile in the
// scratch folder, the desktop settings' cache) then stays out of the runner's home and scratch folder, and
// away from the office profile of a copy of the program the runner has open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quenlar::tests {

class PrivateHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlar-home-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const auto& [name, folder] : {std::pair{"HOME", "home"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_CACHE_HOME", "cache"},
                                       {"XDG_STATE_HOME", "state"},
                                       {"TMPDIR", "tmp"}}) {
      const std::filesystem::path path = root_ / folder;
      std::filesystem::create_directories(path);
      ::setenv(name, path.c_str(), 1);
    }
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

inline ::testing::Environment* const private_home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace quenlar::tests
