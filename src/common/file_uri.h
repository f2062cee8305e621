#pragma once
// Paths as "file:" addresses, for the programs that take addresses rather than paths.
#include <optional>
#include <string>
#include <string_view>

namespace quenlar {

// The absolute form of `path` (relative to the current folder when not absolute).
std::string absolute_path(std::string_view path);

// "file://" and the absolute form of `path`, every byte outside the unreserved characters and "/"
// percent-encoded.
std::string file_uri(std::string_view path);

// The path of a local "file:///…" address with its percent-encoding undone; none for any other address (a
// remote host, another scheme, a bad escape or an encoded NUL).
std::optional<std::string> local_path_of_file_uri(std::string_view uri);

}  // namespace quenlar
