#pragma once
// Workspace texts that tell whether they are complete: generation N always has the same bytes, so a text
// read back is either exactly some generation or damaged.
#include <optional>
#include <string>

namespace quenlar::tests {

inline std::string generation_text(long gen, std::size_t size) {
  static const char* kLetters[] = {"ạ", "ă", "â", "đ", "ê", "ô", "ơ", "ư", "a", "b", "\\n", " "};
  std::string out = "{\"gen\":" + std::to_string(gen) + ",\"pad\":\"";
  unsigned long x = static_cast<unsigned long>(gen) * 2654435761ul + 1;
  const std::size_t target = size + static_cast<std::size_t>(gen % 97) * 13;  // lengths differ by generation
  while (out.size() < target) {
    x = x * 6364136223846793005ul + 1442695040888963407ul;
    out += kLetters[(x >> 33) % 12];
  }
  out += "\"}";
  return out;
}

// The generation a complete text holds, or nothing for a damaged one.
inline std::optional<long> generation_of(const std::string& text, std::size_t size) {
  const std::string prefix = "{\"gen\":";
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  const long gen = std::strtol(text.c_str() + prefix.size(), nullptr, 10);
  if (gen <= 0 || text != generation_text(gen, size)) return std::nullopt;
  return gen;
}

}  // namespace quenlar::tests
