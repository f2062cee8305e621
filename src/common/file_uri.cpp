/*
 * Converts between paths and "file:" addresses. A relative path is first made absolute against the
 * current folder, then every byte outside a small unreserved set is percent-encoded; the reverse
 * accepts only local addresses and undoes the escapes.
 */
#include "common/file_uri.h"

#include <unistd.h>

#include <cstdlib>

#include "common/fs_seam.h"

namespace quenlar {

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string absolute_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string cwd = "/";
  // With a null buffer getcwd allocates one to fit, which is freed here; if the call fails, the
  // root folder is used.
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    ::free(here);
  }
  return fs::join(cwd, path);
}

std::string file_uri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute_path(path)) {
    if (unreserved(c)) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> local_path_of_file_uri(std::string_view uri) {
  constexpr std::string_view kLocal = "file:///";
  if (!uri.starts_with(kLocal)) return std::nullopt;
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string path;
  for (std::size_t i = kLocal.size() - 1; i < uri.size(); ++i) {
    char c = uri[i];
    if (c == '%') {
      // An escape needs two hex digits after '%', so a '%' in either of the last two places fails.
      if (i + 2 >= uri.size() || hex(uri[i + 1]) < 0 || hex(uri[i + 2]) < 0) return std::nullopt;
      c = char(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
      i += 2;
    } else if (c == '?' || c == '#') {
      return std::nullopt;  // no query or fragment belongs to a file's address
    }
    if (c == '\0') return std::nullopt;
    path += c;
  }
  return path;
}

}  // namespace quenlar
