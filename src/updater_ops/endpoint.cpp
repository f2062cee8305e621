#include "updater_ops/endpoint.h"

#include <curl/curl.h>

#include <memory>

#include "common/unicode_white_space.h"
#include "common/utf8.h"

namespace quenlar::updater_ops {

namespace {

struct ParsedUrl {
  std::string url;
  std::string scheme;
  bool has_host = false;
};

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string take(char* s) {
  std::string out = s ? s : "";
  curl_free(s);
  return out;
}

// Parses an absolute URL of any scheme; the error is the parser's own reason.
Result<ParsedUrl> parse_url(const std::string& text) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return fail("out of memory");
  const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) return fail(curl_url_strerror(rc));
  ParsedUrl out;
  char* part = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_URL, &part, 0) == CURLUE_OK) out.url = take(part);
  part = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK) out.scheme = take(part);
  part = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK) out.has_host = !take(part).empty();
  return out;
}

}  // namespace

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
  return parsed->url;
}

Result<std::string> parse_https_url(std::string_view text) {
  auto parsed = parse_url(std::string(text));
  if (!parsed) return fail("\"" + utf8::shorten(text) + "\" is not a valid address: " + parsed.error());
  if (parsed->scheme != "https") return fail("\"" + utf8::shorten(text) + "\" is not an https address");
  if (!parsed->has_host) return fail("\"" + utf8::shorten(text) + "\" names no host");
  return parsed->url;
}

}  // namespace quenlar::updater_ops
