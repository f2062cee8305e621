/*
 * Turns a user-given update endpoint into a manifest address, and checks that a given address is
 * absolute https with a host. Both run the text through parse_url and return its href, the address
 * as the parser writes it, so callers always get the parser's spelling.
 */
#include "updater_ops/endpoint.h"

#include "common/unicode_white_space.h"
#include "common/utf8.h"
#include "updater_ops/url.h"

namespace quenlar::updater_ops {

Result<std::string> normalize_update_endpoint(std::string_view text) {
  std::string address(unicode::trim_white_space(text));
  if (!address.ends_with(".json")) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    address += "/latest.json";
  }
  auto parsed = parse_url(address);
  if (!parsed) return fail("Đường dẫn cập nhật không hợp lệ (" + address + "): " + parsed.error());
  if (parsed->scheme != "http" && parsed->scheme != "https")
    return fail("Đường dẫn cập nhật phải bắt đầu bằng https:// hoặc http://");
  return parsed->href;
}

Result<std::string> parse_https_url(std::string_view text) {
  auto parsed = parse_url(std::string(text));
  if (!parsed) return fail("\"" + utf8::shorten(text) + "\" is not a valid address: " + parsed.error());
  if (parsed->scheme != "https") return fail("\"" + utf8::shorten(text) + "\" is not an https address");
  // A host that is missing or empty is refused even though the scheme is https.
  if (!parsed->host || parsed->host->empty()) return fail("\"" + utf8::shorten(text) + "\" names no host");
  return parsed->href;
}

}  // namespace quenlar::updater_ops
