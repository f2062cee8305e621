/*
 * Tests the table of embedded web assets and the lookup that serves them. resolve_key turns a
 * request path into a table key, serve returns the bytes and content type for a path, and unpack
 * expands one stored entry. The tests check that the table matches the built files on disk byte
 * for byte and holds the page, one script and one style sheet.
 */
#include "shell/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace quenlar::assets;

namespace {

// Reads the whole file in binary mode. A file that cannot be opened yields an empty string.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returns the first key that ends in ext and is longer than it, or an empty string if none does.
// The tests use it because the script and style-sheet keys are not fixed names.
std::string key_with_extension(std::string_view ext) {
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    std::string_view key = kEmbeddedAssets[i].key;
    if (key.size() > ext.size() && key.substr(key.size() - ext.size()) == ext) return std::string(key);
  }
  return {};
}

}  // namespace

TEST(AssetLookup, ResolvesRequestPathsToTableKeys) {
  const std::string css = key_with_extension(".css");
  const std::string js = key_with_extension(".js");
  ASSERT_FALSE(css.empty());
  ASSERT_FALSE(js.empty());
  // Query strings, fragments and one trailing slash are removed, the path is percent-decoded, a
  // missing ".html" is tried, and anything still unknown falls back to /index.html.
  const struct {
    std::string path;
    std::string key;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index", "/index.html"},  // ".html" appended
      {"/index.html?x=1#top", "/index.html"},
      {"/no/such/page", "/index.html"},  // falls back to the page
      {css, css},
      {css + "?v=2", css},
      {css + "#frag", css},
      {css + "/", css},  // one trailing slash removed
      {js, js},
      {"/assets", "/index.html"},
      {"/%69ndex.html", "/index.html"},  // percent-decoded
      {"/" + js.substr(1, 6) + "%2F" + js.substr(8), js},
  };
  // The last case assumes the script key has a '/' as its eighth character, as a key under
  // "/assets/" does. The decoded "%2F" puts that slash back.
  for (const auto& c : cases) EXPECT_EQ(resolve_key(c.path), c.key) << "path: " << c.path;
}

TEST(AssetLookup, DirectoryIndexIsTriedBeforeThePage) {
  // "/assets" has no index of its own, so only the final fallback can answer; a name with ".html" wins first.
  EXPECT_EQ(resolve_key("/assets/"), "/index.html");
  EXPECT_EQ(resolve_key("index"), "/index.html");
}

TEST(AssetLookup, ServesTypesByExtensionAndSniffsTheRest) {
  EXPECT_EQ(serve("/")->content_type, "text/html");
  EXPECT_EQ(serve(key_with_extension(".css"))->content_type, "text/css");
  EXPECT_EQ(serve(key_with_extension(".js"))->content_type, "text/javascript");
  // A .png path with PNG signature bytes gives image/png, and "/a", which has no extension, is
  // typed from its JPEG signature bytes.
  EXPECT_EQ(content_type_for("/a.png", std::string("\x89PNG\r\n\x1a\n....", 12)), "image/png");
  EXPECT_EQ(content_type_for("/a", "\xff\xd8\xff\xe0"), "image/jpeg");
  // A NUL byte marks the content as binary, while text without one is served as text/plain.
  EXPECT_EQ(content_type_for("/a.bin", std::string("ab\0cd", 5)), "application/octet-stream");
  EXPECT_EQ(content_type_for("/a.txt", "plain words"), "text/plain");
}

TEST(AssetTable, HoldsThePageOneScriptAndOneStyleSheet) {
  std::set<std::string> keys;
  int scripts = 0, sheets = 0;
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    const std::string key = kEmbeddedAssets[i].key;
    keys.insert(key);
    scripts += key.ends_with(".js");
    sheets += key.ends_with(".css");
  }
  EXPECT_TRUE(keys.count("/index.html"));
  EXPECT_EQ(scripts, 1);
  EXPECT_EQ(sheets, 1);
  // 'sha256-' + 44 Base64 characters, in single quotes.
  const std::string hash = kScriptHash;
  EXPECT_EQ(hash.size(), 53u);
  EXPECT_TRUE(hash.starts_with("'sha256-"));
  EXPECT_TRUE(hash.ends_with("='"));
}

TEST(AssetTable, EveryEmbeddedAssetUnpacksToTheBuiltFileByteForByte) {
  const fs::path dist = QUENLAR_TEST_DIST_DIR;
  std::size_t on_disk = 0;
  // Every regular file under the build directory must have exactly one table entry, so a file that
  // was added to the build but not embedded makes the counts differ.
  for (const auto& e : fs::recursive_directory_iterator(dist))
    if (e.is_regular_file()) ++on_disk;
  EXPECT_EQ(on_disk, kEmbeddedAssetCount);
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i) {
    const auto& asset = kEmbeddedAssets[i];
    const auto bytes = unpack(asset);
    ASSERT_TRUE(bytes) << asset.key;
    // Each stored entry must be smaller than its unpacked size, and the key without its leading
    // '/' is the file's path relative to the build directory.
    EXPECT_LT(asset.size, asset.raw_size) << asset.key;
    EXPECT_EQ(*bytes, read_file(dist / std::string(asset.key).substr(1))) << asset.key;
  }
}

TEST(AssetPage, IsTheLoadingPageWithItsTitle) {
  const auto page = serve("/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->bytes.find("<html lang=\"vi\">"), std::string::npos);
  EXPECT_NE(page->bytes.find("Quenlar Studio — Soạn Thảo Bộ Hồ Sơ Hợp Đồng"), std::string::npos);
  EXPECT_NE(page->bytes.find("id=\"root\""), std::string::npos);
  // The page must not carry an inline script tag.
  EXPECT_EQ(page->bytes.find("<script>"), std::string::npos);  // no inline script
}
