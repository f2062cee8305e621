#pragma once
// The user interface compressed into the executable, and how a request of the web view is answered from it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar::assets {

struct EmbeddedAsset {
  const char* key;            // path with a leading "/"
  const unsigned char* data;  // Brotli stream
  std::size_t size;           // compressed size
  std::size_t raw_size;       // unpacked size
};

// Generated at build time from dist/.
extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;
extern const char* const kScriptHash;  // 'sha256-…' of the script asset

struct ServedAsset {
  std::string key;           // the table key that answered
  std::string bytes;         // unpacked content
  std::string content_type;  // "text/html", "text/css", "text/javascript" or a sniffed type
};

// Turns a request path (may hold a query, a fragment, percent escapes) into the table key that answers it:
// "" → "index.html"; then the path, path + ".html", path + "/index.html", and finally "index.html".
std::string resolve_key(std::string_view request_path);

const EmbeddedAsset* find(std::string_view key);

// Unpacks a table entry; nullopt only if the embedded stream is damaged.
std::optional<std::string> unpack(const EmbeddedAsset& asset);

// The type by extension, else sniffed from the first bytes.
std::string content_type_for(std::string_view key, std::string_view bytes);

// Whole lookup: resolve, unpack, type.
std::optional<ServedAsset> serve(std::string_view request_path);

}  // namespace quenlar::assets
