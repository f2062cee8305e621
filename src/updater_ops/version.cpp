/*
 * Parses a semantic version by splitting off the build at the first "+", then the pre-release at
 * the first "-", and reading what is left as three dot-separated numbers. Ranks two parsed
 * versions by their core numbers and then their pre-release identifiers. Checks an RFC 3339
 * timestamp field by field and rebuilds it in the display form. Every failure goes through fail()
 * with a message that quotes the shortened input.
 */
#include "updater_ops/version.h"

#include <charconv>
#include <limits>

#include "common/utf8.h"

namespace quenlar::updater_ops {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only ASCII letters, digits and "-" pass, so any other byte fails, including each byte of a
// multibyte character.
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// A numeric part without leading zeros that fits 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  // Leading zeros are refused before conversion, so "0" passes and "007" does not. from_chars
  // reports out of range for any value above 18446744073709551615, so such a part also gives
  // nullopt.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Empty parts are kept: "1..2" gives three parts with an empty middle, "1.2." gives a trailing
// empty part, and "" gives one empty part, so callers see every gap.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

Error not_semver(std::string_view text, std::string_view why) {
  return fail("\"" + utf8::shorten(text) + "\" is not a semantic version: " + std::string(why));
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  std::string_view rest = text;
  SemVer v;
  // The build is cut off before the pre-release is looked for, so a "-" inside the build is never
  // taken as a pre-release. A second "+" fails as an invalid character.
  if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
    const std::string_view build = rest.substr(plus + 1);
    for (std::string_view id : split(build, '.')) {
      if (id.empty()) return not_semver(text, "empty build identifier");
      for (char c : id)
        if (!is_identifier_char(c)) return not_semver(text, "invalid character in build metadata");
    }
    v.build = std::string(build);
    rest = rest.substr(0, plus);
  }
  // Only the first "-" of what remains splits off the pre-release, so "1.0.0-rc-1" has the single
  // identifier "rc-1".
  if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
    for (std::string_view id : split(rest.substr(dash + 1), '.')) {
      if (id.empty()) return not_semver(text, "empty pre-release identifier");
      for (char c : id)
        if (!is_identifier_char(c)) return not_semver(text, "invalid character in pre-release");
      // An all-digit identifier must pass number(), so "01" fails, and so does one too large for
      // 64 bits.
      if (all_digits(id) && !number(id)) return not_semver(text, "pre-release number with a leading zero");
      v.pre.emplace_back(id);
    }
    rest = rest.substr(0, dash);
  }
  const auto core = split(rest, '.');
  if (core.size() != 3) return not_semver(text, "expected MAJOR.MINOR.PATCH");
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto n = number(core[i]);
    if (!n) return not_semver(text, "invalid number \"" + utf8::shorten(core[i]) + "\"");
    *fields[i] = *n;
  }
  return v;
}

// Major, minor and patch are compared first, then the pre-release lists identifier by identifier;
// build is never read. Example: 1.0.0-alpha.1 < 1.0.0-alpha.beta, because numeric 1 ranks below
// "beta", and 1.0.0-rc < 1.0.0.
int compare_precedence(const SemVer& a, const SemVer& b) {
  const std::uint64_t av[] = {a.major, a.minor, a.patch};
  const std::uint64_t bv[] = {b.major, b.minor, b.patch};
  for (int i = 0; i < 3; ++i)
    if (av[i] != bv[i]) return av[i] < bv[i] ? -1 : 1;
  // A version without pre-release ranks above the same version with one.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const std::string& x = a.pre[i];
    const std::string& y = b.pre[i];
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Numbers without leading zeros: the longer one is larger.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      // At equal length, byte order of digit strings equals numeric order, so "19" < "23" without
      // conversion and with no size limit.
      if (x != y) return x < y ? -1 : 1;
    } else if (xn != yn) {
      return xn ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (x != y) {
      return x < y ? -1 : 1;  // ASCII order
    }
  }
  // When every shared identifier is equal, the longer list ranks higher, so alpha < alpha.1.
  if (a.pre.size() == b.pre.size()) return 0;
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

namespace {

bool two_digits(std::string_view s, std::size_t at, int& out) {
  if (at + 2 > s.size() || !is_digit(s[at]) || !is_digit(s[at + 1])) return false;
  out = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap_year(y) ? 29 : kDays[m - 1];
}

std::string pad2(int v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

}  // namespace

// Positions are fixed: YYYY-MM-DD at 0 to 9, "T" or "t" at 10, hh:mm:ss at 11 to 18, an optional
// fraction, then "Z", "z" or a numeric offset, and nothing after it.
Result<std::string> format_release_date(std::string_view s) {
  const auto bad = [&](std::string_view why) {
    return fail("\"" + utf8::shorten(s) + "\" is not an RFC 3339 date: " + std::string(why));
  };
  int century = 0, yy = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The && chain stops at the first failure, and each size check comes before its indexed
  // separator, so short text never reads past its end.
  if (!(two_digits(s, 0, century) && two_digits(s, 2, yy) && s.size() > 4 && s[4] == '-' &&
        two_digits(s, 5, month) && s.size() > 7 && s[7] == '-' && two_digits(s, 8, day)))
    return bad("expected YYYY-MM-DD");
  if (s.size() < 11 || (s[10] != 'T' && s[10] != 't')) return bad("expected \"T\" after the date");
  if (!(two_digits(s, 11, hour) && s.size() > 13 && s[13] == ':' && two_digits(s, 14, minute) &&
        s.size() > 16 && s[16] == ':' && two_digits(s, 17, second)))
    return bad("expected hh:mm:ss");
  const int year = century * 100 + yy;
  if (month < 1 || month > 12) return bad("month out of range");
  // Ranges are checked only after all digits are read. "2023-02-29" fails here, and second 60
  // fails on the next line.
  if (day < 1 || day > days_in_month(year, month)) return bad("day out of range");
  if (hour > 23 || minute > 59 || second > 59) return bad("time out of range");

  std::size_t at = 19;
  std::string fraction;
  if (at < s.size() && s[at] == '.') {
    ++at;
    while (at < s.size() && is_digit(s[at])) fraction += s[at++];
    if (fraction.empty()) return bad("empty fraction of a second");
    if (fraction.size() > 9) return bad("fraction of a second finer than nanoseconds");
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Trailing zeros are dropped but one digit stays: ".250" gives "25", while ".000" and a missing
  // fraction give "0".
  if (fraction.empty()) fraction = "0";

  std::string offset;
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    offset = "+00:00:00";
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int oh = 0, om = 0;
    if (!(two_digits(s, at + 1, oh) && at + 3 < s.size() && s[at + 3] == ':' && two_digits(s, at + 4, om)))
      return bad("expected an offset +hh:mm");
    if (oh > 23 || om > 59) return bad("offset out of range");
    // A zero offset is always written with "+", so "-00:00" becomes "+00:00:00".
    const char sign = (oh == 0 && om == 0) ? '+' : s[at];
    offset = std::string(1, sign) + pad2(oh) + ":" + pad2(om) + ":00";
    at += 6;
  } else {
    return bad("expected \"Z\" or an offset");
  }
  if (at != s.size()) return bad("unexpected text after the offset");

  // Example: "2026-03-01T08:05:09.250+07:00" keeps its date text, writes hour 8 through to_string
  // without padding, then "05", "09", fraction "25" and "+07:00:00".
  return std::string(s.substr(0, 10)) + " " + std::to_string(hour) + ":" + pad2(minute) + ":" + pad2(second) +
         "." + fraction + " " + offset;
}

}  // namespace quenlar::updater_ops
