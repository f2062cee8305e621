#pragma once
// White space in the Unicode sense (the White_Space property), for trimming texts and calling them blank.
#include <string_view>

namespace quenlar::unicode {

// True for the 25 code points with the White_Space property.
bool is_white_space(char32_t cp);

// `text` without white space at both ends. Works on UTF-8; ill-formed bytes count as not white space.
std::string_view trim_white_space(std::string_view text);

// True when `text` is empty or holds only white space.
bool is_blank(std::string_view text);

}  // namespace quenlar::unicode
