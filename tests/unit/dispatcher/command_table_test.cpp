// The page's list of command names and argument keys is the same as the dispatcher's table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "dispatcher/commands.h"

using namespace quenlar::dispatcher;
using nlohmann::json;

// Reads the page's JSON table from the path in QUENLAR_TEST_COMMAND_TABLE and turns it and
// command_keys() into maps from name to key list, then requires them equal, key order included,
// with 30 names.
TEST(CommandTable, ThePagesListMatchesTheDispatcher) {
  std::ifstream in(QUENLAR_TEST_COMMAND_TABLE);
  ASSERT_TRUE(in.good()) << QUENLAR_TEST_COMMAND_TABLE;
  const json page = json::parse(in, nullptr, false);
  ASSERT_TRUE(page.is_object()) << "the page's command table is no JSON object";

  std::map<std::string, std::vector<std::string>> page_keys;
  for (const auto& [name, keys] : page.items()) {
    ASSERT_TRUE(keys.is_array()) << name;
    for (const auto& key : keys) {
      ASSERT_TRUE(key.is_string()) << name;
      page_keys[name].push_back(key.get<std::string>());
    }
    // A command whose key array is empty pushes nothing above, so this still enters its name with
    // no keys.
    page_keys.try_emplace(name);
  }
  std::map<std::string, std::vector<std::string>> host_keys;
  for (const auto& [name, keys] : command_keys()) {
    auto& list = host_keys[std::string(name)];
    for (auto key : keys) list.emplace_back(key);
  }
  EXPECT_EQ(page_keys, host_keys);
  EXPECT_EQ(host_keys.size(), 30u);
}
