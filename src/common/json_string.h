#pragma once
// The text of a JSON string read straight from a stored file, without parsing the whole file.
#include <optional>
#include <string>
#include <string_view>

namespace quenlar {

// The text of a JSON string as it stands between its quotation marks, escapes and all: "\u0074heme" is
// "theme". A text without a reverse solidus is given as it stands; none when the escapes are not valid JSON.
std::optional<std::string> json_string_text(std::string_view raw);

}  // namespace quenlar
