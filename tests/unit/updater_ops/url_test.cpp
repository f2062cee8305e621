/*
 * Pins parse_url to browser-style parsing. Each accepted input must serialize to one exact href,
 * and each refused input must fail with one exact error name. Any change in normalization or in
 * error wording therefore shows up here.
 */
#include "updater_ops/url.h"

#include <gtest/gtest.h>

namespace quenlar::updater_ops {
namespace {

TEST(ParseUrl, ReadsAddressesAsBrowsersDo) {
  // Each input is paired with its expected href. For example, the path a/./b/../c/%2e%2E/d drops
  // the '.', lets '..' remove b, treats the percent-encoded %2e%2E as '..' to remove c, and ends
  // as /a/d. A port equal to the scheme default is dropped, and 08443 loses its leading zero.
  const struct {
    const char* in;
    const char* href;
  } cases[] = {
      {"https://updates.example.com/q/latest.json", "https://updates.example.com/q/latest.json"},
      {"https:updates.example.com/q", "https://updates.example.com/q"},
      {"https:////updates.example.com/q", "https://updates.example.com/q"},
      {"https:\\\\updates.example.com\\q\\latest.json", "https://updates.example.com/q/latest.json"},
      {"https://updates.example.com/bản phát hành/latest.json",
       "https://updates.example.com/b%E1%BA%A3n%20ph%C3%A1t%20h%C3%A0nh/latest.json"},
      {" \x01https://up\tdates.exam\nple.com/q\r ", "https://updates.example.com/q"},
      {"HTTPS://UPDATES.Example.COM/Q", "https://updates.example.com/Q"},
      {"https://updates.example.com:443/q", "https://updates.example.com/q"},
      {"http://updates.example.com:80/q", "http://updates.example.com/q"},
      {"https://updates.example.com:08443/q", "https://updates.example.com:8443/q"},
      {"https://updates.example.com", "https://updates.example.com/"},
      {"https://h/a/./b/../c/%2e%2E/d", "https://h/a/d"},
      {"https://h/a/..", "https://h/"},
      {"https://h/?q=a b'c\"", "https://h/?q=a%20b%27c%22"},
      {"https://h/#a b`", "https://h/#a%20b%60"},
      {"https://us er:p@ss@h/", "https://us%20er:p%40ss@h/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1./", "http://127.0.0.1/"},
      {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
      {"http://[1:0::0:0:2]/", "http://[1::2]/"},
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
      {"https://Bücher.example/", "https://xn--bcher-kva.example/"},
      {"https://%75pdates.example.com/", "https://updates.example.com/"},
      {"ftp://h/x", "ftp://h/x"},
      {"mailto:a b", "mailto:a b"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.in);
    ASSERT_TRUE(url.ok()) << c.in << ": " << url.error();
    EXPECT_EQ(url->href, c.href) << c.in;
  }
  // The scheme is matched case-insensitively, and the backslash ends the host:port as a slash
  // would, so the fields read back as https, h and 8443.
  auto parts = parse_url("HTTPS:h:8443\\x");
  ASSERT_TRUE(parts.ok());
  EXPECT_EQ(parts->scheme, "https");
  EXPECT_EQ(parts->host, "h");
  EXPECT_EQ(parts->port, 8443);
}

TEST(ParseUrl, RefusesWhatTheStandardRefuses) {
  // Inputs with no scheme, the empty one included, all fail as missing-scheme-non-relative-URL,
  // because parse_url gets no base URL to resolve them against.
  const struct {
    const char* in;
    const char* reason;
  } cases[] = {
      {"updates.example.com/q", "missing-scheme-non-relative-URL"},
      {"", "missing-scheme-non-relative-URL"},
      {"1http://h/", "missing-scheme-non-relative-URL"},
      {"https://", "host-missing"},
      {"https:///", "host-missing"},
      {"https://user@/q", "host-missing"},
      {"https://:443/q", "host-missing"},
      {"https://up dates.example.com/", "domain-invalid-code-point"},
      {"https://h%00/", "domain-invalid-code-point"},
      {"https://h:8x/", "port-invalid"},
      {"https://h:65536/", "port-out-of-range"},
      {"http://[::1/q", "IPv6-unclosed"},
      {"http://[1::2::3]/", "IPv6-multiple-compression"},
      {"http://[1:2:3:4:5:6:7]/", "IPv6-too-few-pieces"},
      {"http://1.2.3.256/", "IPv4-out-of-range-part"},
      {"http://1.2.3.4.5/", "IPv4-too-many-parts"},
      {"http://1.2.3.09/", "IPv4-non-numeric-part"},
      {"https://xn--a\xE2\x80\x8D.example/", "domain-to-ASCII"},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.in);
    // The streamed message is evaluated only when ASSERT_FALSE fails, that is, when parsing
    // succeeded, so url->href is valid to print there.
    ASSERT_FALSE(url.ok()) << c.in << " → " << url->href;
    EXPECT_EQ(url.error(), c.reason) << c.in;
  }
}

}  // namespace
}  // namespace quenlar::updater_ops
