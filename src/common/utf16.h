#pragma once
// UTF-16 little-endian bytes, the form of the Windows script files and encoded commands the host generates.
#include <string>
#include <string_view>

namespace quenlar::utf16 {

// The text as UTF-16LE code units (characters above U+FFFF as surrogate pairs), without a byte-order mark.
// Ill-formed UTF-8 becomes U+FFFD.
std::string to_utf16le(std::string_view utf8_text);

}  // namespace quenlar::utf16
