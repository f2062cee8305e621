/*
 * Checks normalize_update_endpoint and parse_https_url. As the cases show, normalizing trims
 * surrounding whitespace (including Unicode spaces), lowercases the scheme, collapses trailing
 * slashes and appends "/latest.json" unless the text already ends in lowercase ".json". It then
 * parses the result as the URL standard does. Refusals name the completed address together with
 * the parser's error name, and a scheme other than http or https gets a fixed message.
 */
#include "updater_ops/endpoint.h"

#include <gtest/gtest.h>

namespace quenlar::updater_ops {
namespace {

TEST(NormalizeUpdateEndpoint, BecomesTheManifestsAddress) {
  // Each case pairs a raw setting with the address it must become. The ".json" check is
  // case-sensitive and looks at the end of the whole text, so "STABLE.JSON" and a trailing query
  // both still get "/latest.json" appended.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  https://updates.example.com/quenlar/  ", "https://updates.example.com/quenlar/latest.json"},
      {"\u00a0https://updates.example.com/q\u3000", "https://updates.example.com/q/latest.json"},
      {"https://updates.example.com/q///", "https://updates.example.com/q/latest.json"},
      {"https://updates.example.com", "https://updates.example.com/latest.json"},
      {"https://updates.example.com/q/stable.json", "https://updates.example.com/q/stable.json"},
      {"https://updates.example.com/q/STABLE.JSON", "https://updates.example.com/q/STABLE.JSON/latest.json"},
      {"https://updates.example.com/m.json?v=2", "https://updates.example.com/m.json?v=2/latest.json"},
      {"HTTPS://updates.example.com/q", "https://updates.example.com/q/latest.json"},
      {"http://127.0.0.1:8080/q/", "http://127.0.0.1:8080/q/latest.json"},
      // As the URL standard reads them.
      {"https://updates.example.com/bản mới/",
       "https://updates.example.com/b%E1%BA%A3n%20m%E1%BB%9Bi/latest.json"},
      {"https:updates.example.com/q", "https://updates.example.com/q/latest.json"},
      {"https:\\\\updates.example.com\\q", "https://updates.example.com/q/latest.json"},
  };
  for (const auto& c : cases) {
    auto url = normalize_update_endpoint(c.in);
    // ASSERT stops the test at the first refusal, so *url below is only read from a successful
    // result.
    ASSERT_TRUE(url.ok()) << c.in << ": " << url.error();
    EXPECT_EQ(*url, c.out) << c.in;
  }
}

// Parse errors quote the address after "/latest.json" was appended. The scheme test ignores case,
// so "FILE:" is refused like "ftp:".
TEST(NormalizeUpdateEndpoint, RefusalTexts) {
  const struct {
    const char* in;
    const char* error;
  } cases[] = {
      {"updates.example.com/q/",
       "Đường dẫn cập nhật không hợp lệ (updates.example.com/q/latest.json): "
       "missing-scheme-non-relative-URL"},
      {" http://[::1/q ", "Đường dẫn cập nhật không hợp lệ (http://[::1/q/latest.json): IPv6-unclosed"},
      {"ftp://updates.example.com/q", "Đường dẫn cập nhật phải bắt đầu bằng https:// hoặc http://"},
      {"FILE:///etc/latest.json", "Đường dẫn cập nhật phải bắt đầu bằng https:// hoặc http://"},
  };
  for (const auto& c : cases) {
    auto url = normalize_update_endpoint(c.in);
    ASSERT_FALSE(url.ok()) << c.in;
    EXPECT_EQ(url.error(), c.error);
  }
}

TEST(ParseHttpsUrl, OnlyHttpsWithAHost) {
  EXPECT_EQ(*parse_https_url("https://127.0.0.1:4443/files/setup.run"),
            "https://127.0.0.1:4443/files/setup.run");
  // A plain-http address, another scheme, a bare file name, empty text and a scheme with no host
  // are each refused.
  for (const char* text : {"http://127.0.0.1/setup.run", "ftp://h/setup.run", "setup.run", "", "https://"}) {
    EXPECT_FALSE(parse_https_url(text).ok()) << text;
  }
}

}  // namespace
}  // namespace quenlar::updater_ops
