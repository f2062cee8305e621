/*
 * Covers parse_semver, compare_precedence and format_release_date. A parsed version exposes major,
 * minor, patch, the dot-split pre-release identifiers and the build text after '+'. Precedence
 * comes back as a signed result, and a refused text carries the phrase "is not a semantic
 * version".
 */
#include "updater_ops/version.h"

#include <gtest/gtest.h>

namespace quenlar::updater_ops {
namespace {

int compare(const char* a, const char* b) {
  auto x = parse_semver(a);
  auto y = parse_semver(b);
  EXPECT_TRUE(x.ok()) << a;
  EXPECT_TRUE(y.ok()) << b;
  return compare_precedence(*x, *y);
}

TEST(SemVer, NewerThanTheProgramsOwnVersion) {
  const struct {
    const char* announced;
    bool newer;
  } cases[] = {
      {"1.3.1", true},    {"1.10.0", true},      {"1.4.0-beta.1", true},   {"2.0.0", true},
      {"1.3.0", false},   {"1.3.0-rc.1", false}, {"1.3.0+build.7", false}, {"1.2.9", false},
      {"0.99.99", false}, {"1.2.10", false},
  };
  // Newer means a strictly positive compare with 1.3.0. Build metadata is ignored and a
  // pre-release ranks below its release, so 1.3.0+build.7 and 1.3.0-rc.1 are not newer.
  // 1.4.0-beta.1 is newer, since minor 4 already outranks 3.
  for (const auto& c : cases) EXPECT_EQ(compare(c.announced, "1.3.0") > 0, c.newer) << c.announced;
}

TEST(SemVer, PreReleasePrecedence) {
  // The chain of the semantic-versioning rules, each lower than the next.
  const char* chain[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                         "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    EXPECT_LT(compare(chain[i], chain[i + 1]), 0) << chain[i] << " < " << chain[i + 1];
    EXPECT_GT(compare(chain[i + 1], chain[i]), 0) << chain[i + 1] << " > " << chain[i];
  }
  EXPECT_EQ(compare("1.0.0-rc.1+a", "1.0.0-rc.1+b"), 0);
  EXPECT_LT(compare("1.0.0-9", "1.0.0-10"), 0);  // numerically, not as text
}

TEST(SemVer, ParsesItsParts) {
  // 01a is alphanumeric, so its leading zero is allowed, unlike 1.3.0-01, which is refused below.
  // Build identifiers such as 007 keep their zeros, and the build is kept whole.
  auto v = parse_semver("12.0.345-rc.01a.7+build.007");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->major, 12u);
  EXPECT_EQ(v->minor, 0u);
  EXPECT_EQ(v->patch, 345u);
  EXPECT_EQ(v->pre, (std::vector<std::string>{"rc", "01a", "7"}));
  EXPECT_EQ(v->build, "build.007");
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  for (const char* text :
       {"", "1.3", "1.3.0.1", "v1.3.1", " 1.3.1", "1.3.1 ", "01.3.0", "1.3.00", "1.3.0-", "1.3.0-rc..1",
        "1.3.0-01", "1.3.0+", "1.3.0+a..b", "1.3.0-ß", "1.-3.0", "1.3.x", "18446744073709551616.0.0"}) {
    auto v = parse_semver(text);
    EXPECT_FALSE(v.ok()) << "\"" << text << "\"";
    if (!v.ok()) {
      EXPECT_NE(v.error().find("is not a semantic version"), std::string::npos);
    }
  }
}

TEST(ReleaseDate, WrittenWithItsOwnOffset) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2026-03-01T08:05:09Z", "2026-03-01 8:05:09.0 +00:00:00"},
      {"2026-03-01T00:00:00.250+07:00", "2026-03-01 0:00:00.25 +07:00:00"},
      {"2026-12-31t23:59:59.123456789-05:30", "2026-12-31 23:59:59.123456789 -05:30:00"},
      {"2024-02-29T12:00:00.000z", "2024-02-29 12:00:00.0 +00:00:00"},
      {"2000-02-29T10:11:12.5-00:00", "2000-02-29 10:11:12.5 +00:00:00"},
  };
  // The hour is not padded, and fractional zeros are trimmed down to at least one digit, so .250
  // gives .25. Both Z and -00:00 print as +00:00:00.
  for (const auto& c : cases) {
    auto formatted = format_release_date(c.in);
    ASSERT_TRUE(formatted.ok()) << c.in << ": " << formatted.error();
    EXPECT_EQ(*formatted, c.out);
  }
}

TEST(ReleaseDate, RefusesDatesThatDoNotExist) {
  // February 29 is refused in 2026 and in 1900, a century year not divisible by 400, though 2024
  // and 2000 pass above. Ten fractional digits and a 24-hour offset also fail.
  for (const char* text :
       {"", "2026-03-01", "2026-03-01 08:05:09Z", "2026-03-01T08:05:09", "2026-13-01T00:00:00Z",
        "2026-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2026-04-31T00:00:00Z", "2026-03-01T24:00:00Z",
        "2026-03-01T08:60:00Z", "2026-03-01T08:05:60Z", "2026-03-01T08:05:09.Z",
        "2026-03-01T08:05:09.1234567890Z", "2026-03-01T08:05:09+0700", "2026-03-01T08:05:09+24:00",
        "2026-03-01T08:05:09Zjunk", "2026-3-01T08:05:09Z"}) {
    auto formatted = format_release_date(text);
    EXPECT_FALSE(formatted.ok()) << "\"" << text << "\" gave " << (formatted.ok() ? *formatted : "");
  }
}

}  // namespace
}  // namespace quenlar::updater_ops
