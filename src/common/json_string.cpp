/*
 * Gives the text of a raw JSON string; only when a reverse solidus is present does the JSON
 * library undo the escapes.
 */
#include "common/json_string.h"

#include <nlohmann/json.hpp>

namespace quenlar {

std::optional<std::string> json_string_text(std::string_view raw) {
  if (raw.find('\\') == std::string_view::npos) return std::string(raw);
  // With exceptions off, a parse failure yields a discarded value, which is not a string.
  const auto value = nlohmann::json::parse("\"" + std::string(raw) + "\"", nullptr, false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace quenlar
