#include "common/unicode_white_space.h"

#include "common/utf8.h"

namespace quenlar::unicode {

bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

namespace {

// Length in bytes of the white space that starts at `pos`, or 0.
std::size_t white_space_at(std::string_view text, std::size_t pos) {
  std::size_t next = pos;
  const long cp = utf8::decode_one(text, next);
  return cp >= 0 && is_white_space(static_cast<char32_t>(cp)) ? next - pos : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = white_space_at(text, begin);
    if (n == 0) break;
    begin += n;
  }
  // Walk forward, remembering where the last non-white-space character ended.
  std::size_t end = begin, pos = begin;
  while (pos < text.size()) {
    const std::size_t n = white_space_at(text, pos);
    if (n > 0) {
      pos += n;
      continue;
    }
    utf8::decode_one(text, pos);
    end = pos;
  }
  return text.substr(begin, end - begin);
}

// Stops at the first character that is not white space: a stored workspace of tens of megabytes is asked this
// before it is read further.
bool is_blank(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = white_space_at(text, pos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

}  // namespace quenlar::unicode
