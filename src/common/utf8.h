#pragma once
// UTF-8 checks for text that crosses the program's edges (files read as text, paths shown to the page).
#include <string>
#include <string_view>

namespace quenlar::utf8 {

// True when `bytes` is well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD (one replacement per maximal ill-formed subpart).
std::string to_valid(std::string_view bytes);

// A text from outside, such as a file name, made fit to quote in a message: valid UTF-8 and at most
// `max_bytes` long, cut at a character boundary and ended with "…" when it was longer.
std::string shorten(std::string_view text, std::size_t max_bytes = 120);

// The longest start of `text` of at most `max_bytes` that ends on a character boundary: never inside a
// UTF-8 sequence, nor between a letter and the combining marks that follow it.
std::string_view prefix_within(std::string_view text, std::size_t max_bytes);

// Decodes one code point starting at `pos`. On success returns the code point and advances `pos`; on an
// ill-formed sequence returns -1 and advances `pos` past its maximal subpart (at least one byte).
long decode_one(std::string_view bytes, std::size_t& pos);

}  // namespace quenlar::utf8
