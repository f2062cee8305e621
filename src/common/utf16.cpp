/*
 * Re-encodes UTF-8 text as UTF-16LE bytes, one code point at a time.
 */
#include "common/utf16.h"

#include "common/utf8.h"

namespace quenlar::utf16 {

namespace {

void put_unit(std::string& out, unsigned unit) {
  // Low byte first.
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8 & 0xFF);
}

}  // namespace

std::string to_utf16le(std::string_view utf8_text) {
  std::string out;
  out.reserve(utf8_text.size() * 2);
  std::size_t pos = 0;
  while (pos < utf8_text.size()) {
    long cp = utf8::decode_one(utf8_text, pos);
    // Each ill-formed subpart becomes one U+FFFD.
    if (cp < 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // For example, U+1F600 gives v = 0xF600, which is written as 0xD83D then 0xDE00.
      const unsigned v = unsigned(cp) - 0x10000;
      put_unit(out, 0xD800 | (v >> 10));
      put_unit(out, 0xDC00 | (v & 0x3FF));
    } else {
      put_unit(out, unsigned(cp));
    }
  }
  return out;
}

}  // namespace quenlar::utf16
