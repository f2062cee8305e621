/*
 * Encodes bytes as standard Base64 and decodes it back strictly. A table built at compile time
 * maps each byte to its six-bit value, or -1 outside the alphabet. Encoding packs three bytes into
 * 24 bits and emits four six-bit symbols. Decoding trims white space, then reverses this group by
 * group and stops at the first fault, naming its offset.
 */
#include "common/base64.h"

#include <array>

#include "common/unicode_white_space.h"

namespace quenlar::base64 {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte starts at -1, so '=' and white space also look up as -1; the decoder must test for
// '=' before it uses a value.
constexpr std::array<int, 256> make_values() {
  std::array<int, 256> values{};
  for (auto& v : values) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = int(i);
  return values;
}
constexpr std::array<int, 256> kValues = make_values();

std::string describe_symbol(unsigned char c, std::size_t offset) {
  return "invalid symbol " + std::to_string(c) + " at offset " + std::to_string(offset);
}

}  // namespace

std::string encode(std::string_view bytes) {
  std::string out;
  // Four symbols for each started group of three bytes: 4 bytes reserve (4+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned n = unsigned(static_cast<unsigned char>(bytes[i])) << 16 |
                       unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       unsigned(static_cast<unsigned char>(bytes[i + 2]));
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += kAlphabet[n >> 6 & 63];
    out += kAlphabet[n & 63];
  }
  // One or two leftover bytes are zero-filled on the right. The single byte 'M' (77) gives n =
  // 77<<16, which yields symbols 19 and 16, so "TQ==".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned n = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += rest == 2 ? kAlphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> decode_strict(std::string_view text) {
  const std::string_view in = unicode::trim_white_space(text);
  // Offsets in descriptions count from the start of the trimmed text.
  if (in.size() % 4 != 0) {
    // Name a bad character first when there is one: it says more than the length.
    for (std::size_t i = 0; i < in.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(in[i]);
      if (c != '=' && kValues[c] < 0) return fail(describe_symbol(c, i));
    }
    return fail("invalid length " + std::to_string(in.size()) + " (not a multiple of 4)");
  }
  std::string out;
  out.reserve(in.size() / 4 * 3);
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const unsigned char c = static_cast<unsigned char>(in[i + k]);
      if (c == '=') {
        // Padding only in the last group, only in its last two places, and nothing but padding after it.
        if (!last || k < 2) return fail("invalid padding at offset " + std::to_string(i + k));
        ++padding;
        v[k] = 0;
        continue;
      }
      // A symbol after '=' in the group, as in "AB=C", is reported at the '=' before it, offset 2.
      if (padding > 0) return fail("invalid padding at offset " + std::to_string(i + k - 1));
      if (kValues[c] < 0) return fail(describe_symbol(c, i + k));
      v[k] = kValues[c];
    }
    const unsigned n = unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
    // With two '=', the last symbol's low four bits fall in the dropped low 16 bits; with one '=',
    // its low two bits fall in the dropped low 8. "TR==" fails at offset 1 because 'R' (17) leaves
    // a 1 there, while "TQ==" passes.
    if ((padding == 2 && (n & 0xFFFF) != 0) || (padding == 1 && (n & 0xFF) != 0)) {
      return fail("invalid last symbol at offset " + std::to_string(i + 3 - padding) +
                  " (unused bits are not zero)");
    }
    out += static_cast<char>(n >> 16 & 0xFF);
    if (padding < 2) out += static_cast<char>(n >> 8 & 0xFF);
    if (padding < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace quenlar::base64
