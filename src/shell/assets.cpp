/*
 * Maps a request path to one of the compiled-in Brotli-compressed assets, decompresses it and
 * labels it with a content type. serve runs the whole path: resolve_key picks a key that find can
 * look up in the table, unpack restores the bytes, and content_type_for names the type from the
 * key's extension or the bytes themselves.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <cstring>

namespace quenlar::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' that is not followed by two hex digits is copied literally, so "a%zz" stays "a%zz" while
// "a%41" becomes "aA".
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]);
      const int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool starts_with_bytes(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

const EmbeddedAsset* find(std::string_view key) {
  for (std::size_t i = 0; i < kEmbeddedAssetCount; ++i)
    if (key == kEmbeddedAssets[i].key) return &kEmbeddedAssets[i];
  return nullptr;
}

std::string resolve_key(std::string_view request_path) {
  std::string_view path = request_path;
  if (auto q = path.find_first_of("?#"); q != std::string_view::npos) path = path.substr(0, q);
  // Only one trailing slash is dropped before decoding, so "/docs/" and "/docs" resolve alike.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  if (decoded.empty())
    decoded = "index.html";
  else if (decoded.front() == '/')
    decoded.erase(0, 1);

  // For "/docs/?x=1" the path becomes "docs", and the keys tried in order are "/docs",
  // "/docs.html" and "/docs/index.html".
  for (const std::string& candidate : {decoded, decoded + ".html", decoded + "/index.html"}) {
    const std::string key = "/" + candidate;
    if (find(key)) return key;
  }
  // Unmatched paths get the index page rather than a miss, so serve only fails when "/index.html"
  // itself is absent or fails to unpack.
  return "/index.html";
}

std::optional<std::string> unpack(const EmbeddedAsset& asset) {
  // The buffer is sized to the recorded raw size, so output that would not fit makes decompression
  // fail.
  std::string out(asset.raw_size, '\0');
  std::size_t decoded_size = out.size();
  const auto result =
      BrotliDecoderDecompress(asset.size, asset.data, &decoded_size, reinterpret_cast<uint8_t*>(out.data()));
  // A stream that decodes to fewer bytes than recorded is rejected as well.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.raw_size) return std::nullopt;
  return out;
}

std::string content_type_for(std::string_view key, std::string_view bytes) {
  // The extension decides for page, style and script keys; everything else is judged by its
  // leading bytes.
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".js")) return "text/javascript";
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with_bytes(bytes, "\xff\xd8\xff")) return "image/jpeg";
  if (starts_with_bytes(bytes, "GIF87a") || starts_with_bytes(bytes, "GIF89a")) return "image/gif";
  if (starts_with_bytes(bytes, "RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP")
    return "image/webp";
  if (starts_with_bytes(bytes, std::string_view("\0\0\1\0", 4))) return "image/x-icon";
  if (starts_with_bytes(bytes, "wOF2")) return "font/woff2";
  if (starts_with_bytes(bytes, "wOFF")) return "font/woff";
  if (starts_with_bytes(bytes, "%PDF-")) return "application/pdf";
  if (starts_with_bytes(bytes, "<svg") || starts_with_bytes(bytes, "<?xml")) return "image/svg+xml";
  if (starts_with_bytes(bytes, "{") || starts_with_bytes(bytes, "[")) return "application/json";
  // With no known signature, a zero byte in the first 512 bytes marks the data as binary.
  const bool binary = bytes.substr(0, 512).find('\0') != std::string_view::npos;
  return binary ? "application/octet-stream" : "text/plain";
}

std::optional<ServedAsset> serve(std::string_view request_path) {
  const std::string key = resolve_key(request_path);
  const EmbeddedAsset* asset = find(key);
  if (!asset) return std::nullopt;
  auto bytes = unpack(*asset);
  if (!bytes) return std::nullopt;
  std::string type = content_type_for(key, *bytes);
  return ServedAsset{key, std::move(*bytes), std::move(type)};
}

}  // namespace quenlar::assets
