#pragma once
// Absolute URLs read as web browsers read them (the URL standard's basic parser without a base URL): blanks
// and control characters around the text are dropped, tabs and line breaks inside it removed, a special
// scheme's "\" taken for "/", missing or extra slashes after "https:" accepted, spaces and other characters
// percent-encoded, "." and ".." segments resolved, the host lower-cased or turned to ASCII, IPv4 numbers in
// any of their forms and IPv6 addresses written in their standard form, and a default port dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::updater_ops {

struct Url {
  std::string scheme;               // lower case, without ":"
  std::optional<std::string> host;  // none for a URL without authority
  std::optional<std::uint16_t> port;
  std::string href;  // the serialised URL
};

// Fails with the kind of error the standard names (an English reason).
Result<Url> parse_url(std::string_view input);

}  // namespace quenlar::updater_ops
