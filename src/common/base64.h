#pragma once
// Standard Base64 (alphabet A–Z a–z 0–9 + /, "=" padding). Decoding is strict: the only leniency is white
// space trimmed at both ends of the text.
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::base64 {

// The bytes as standard Base64 with padding and no line breaks.
std::string encode(std::string_view bytes);

// Trims Unicode white space at both ends, then decodes. Fails with an English description of the first fault:
// a character outside the alphabet (white space inside included), a length that is not a multiple of four,
// missing or misplaced padding, or non-zero unused bits in the last character.
Result<std::string> decode_strict(std::string_view text);

}  // namespace quenlar::base64
