/*
 * Parses absolute URL text into a Url holding the lowercased scheme, an optional host and
 * non-default port, and a normalized href. parse_url cleans the text, cuts off the fragment and
 * then the query, splits an authority into userinfo, host and port, and builds the path,
 * percent-encoding each part with the set for its place. Hosts of special schemes are decoded,
 * lowercased or converted through libidn2, and rewritten as dotted IPv4 when they end in a number;
 * bracketed hosts are printed as compressed IPv6. Failures carry short hyphenated codes.
 */
#include "updater_ops/url.h"

#include <idn2.h>

#include <array>
#include <vector>

#include "common/utf8.h"

namespace quenlar::updater_ops {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a hex digit; OR-ing 0x20 lowercases a letter, so 'B' and 'b' both give 11.
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// The percent-encode sets, each one holding the one before it.
bool c0_control_set(unsigned char c) { return c < 0x20 || c > 0x7E; }
// c0_control_set also takes 0x7F and every byte above it, so each byte of a non-ASCII character is
// encoded: é, C3 A9 in UTF-8, becomes %C3%A9.
bool fragment_set(unsigned char c) {
  return c0_control_set(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
}
bool query_set(unsigned char c) {
  return c0_control_set(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}
bool special_query_set(unsigned char c) { return query_set(c) || c == '\''; }
bool path_set(unsigned char c) { return query_set(c) || c == '?' || c == '`' || c == '{' || c == '}'; }
bool userinfo_set(unsigned char c) {
  return path_set(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
         c == '|';
}

// No set holds '%', so already encoded text passes through unchanged, while a space, in every set
// but c0_control_set, becomes %20.
std::string encode(std::string_view text, bool (*in_set)(unsigned char)) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (in_set(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' not followed by two hex digits stays as it is: "a%41" becomes "aA", "a%4" stays "a%4".
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool forbidden_host(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}
bool forbidden_domain(unsigned char c) { return forbidden_host(c) || c <= 0x1F || c == '%' || c == 0x7F; }

// One part of an IPv4 address in decimal, octal ("0…") or hexadecimal ("0x…").
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  // "0x" selects hexadecimal and a leading zero octal: "010" is 8, "08" fails, and a bare "0x"
  // leaves no digits and is 0.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = radix == 16 ? (is_hex(c) ? hex_value(c) : -1) : (is_digit(c) ? c - '0' : -1);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * std::uint64_t(radix) + std::uint64_t(digit);
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // too large either way; no overflow
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  // The last part decides: "example.com" is a domain, while "1.2.3.4." and "a.0x1f" end in
  // numbers, the trailing dot being ignored; parse_ipv4 then refuses the latter for its
  // non-numeric "a".
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (const char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  return ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return fail("IPv4-too-many-parts");
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto n = ipv4_number(part);
    if (!n) return fail("IPv4-non-numeric-part");
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return fail("IPv4-out-of-range-part");
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return fail("IPv4-out-of-range-part");
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

// Reads the text between the brackets into eight 16-bit pieces. A leading "::" starts the pieces
// at index 1 and marks the compression there; pieces read after a "::" are moved to the end once
// all are read.
Result<std::string> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0, p = 0;
  std::optional<std::size_t> compress;
  const auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
  const auto end = [&] { return p >= in.size(); };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail("IPv6-invalid-compression");
    p += 2;
    compress = ++piece;
  }
  while (!end()) {
    if (piece == 8) return fail("IPv6-too-many-pieces");
    if (at(p) == ':') {
      if (compress) return fail("IPv6-multiple-compression");
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    // A piece holds at most four hex digits; a fifth one is left over and fails as an invalid code
    // point.
    while (length < 4 && !end() && is_hex(at(p))) {
      value = value * 16 + unsigned(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.' && !end()) {
      if (length == 0) return fail("IPv4-in-IPv6-invalid-code-point");
      p -= length;
      if (piece > 6) return fail("IPv4-in-IPv6-too-many-pieces");
      int seen = 0;
      while (!end()) {
        std::optional<unsigned> v4;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4)
            ++p;
          else
            return fail("IPv4-in-IPv6-invalid-code-point");
        }
        if (end() || !is_digit(at(p))) return fail("IPv4-in-IPv6-invalid-code-point");
        while (!end() && is_digit(at(p))) {
          const unsigned n = unsigned(at(p) - '0');
          // A part may not carry a leading zero: "01" fails.
          if (!v4)
            v4 = n;
          else if (*v4 == 0)
            return fail("IPv4-in-IPv6-invalid-code-point");
          else
            v4 = *v4 * 10 + n;
          if (*v4 > 255) return fail("IPv4-in-IPv6-out-of-range-part");
          ++p;
        }
        address[piece] = std::uint16_t(address[piece] * 0x100 + *v4);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return fail("IPv4-in-IPv6-too-few-parts");
      break;
    } else if (at(p) == ':' && !end()) {
      ++p;
      if (end()) return fail("IPv6-invalid-code-point");
    } else if (!end()) {
      return fail("IPv6-invalid-code-point");
    }
    address[piece++] = std::uint16_t(value);
  }
  // Pieces read after "::" are swapped to the end. In "1::2", 1 lands in piece 0 and 2 in piece 2
  // with compression at 2; one swap moves 2 to piece 7, giving 1,0,0,0,0,0,0,2.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail("IPv6-too-few-pieces");
  }
  // The first longest run of two or more zero pieces is written "::".
  std::size_t best = 8, best_len = 1;
  // best_len starts at 1, so only runs of two or more zeros compress, and the strict comparison
  // keeps the first of equal runs. For 1,0,0,2,0,0,0,3 the run of three at index 4 wins, printed
  // as 1:0:0:2::3.
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore && address[i] == 0) continue;
    ignore = false;
    // The compressed run prints as "::" at the start or as a second ':' after the previous
    // piece's, and its zeros are skipped; a run reaching the end leaves "1::".
    if (i == best) {
      out += i == 0 ? "::" : ":";
      ignore = true;
      continue;
    }
    std::string piece_text;
    // Hex digits without leading zeros, prepended from the low end; a zero piece prints as "0" and
    // 0x1a as "1a".
    for (unsigned v = address[i]; v != 0 || piece_text.empty(); v >>= 4) {
      piece_text.insert(piece_text.begin(), kHex[v & 15]);
      if (v < 16) break;
    }
    out += piece_text;
    if (i != 7) out += ':';
  }
  return out + "]";
}

// Brackets mean IPv6. Hosts of non-special schemes are only checked for delimiters and have
// control and non-ASCII bytes encoded; special hosts are decoded into a domain instead.
Result<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return fail("IPv6-unclosed");
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    for (const char c : input)
      if (forbidden_host(static_cast<unsigned char>(c))) return fail("host-invalid-code-point");
    return encode(input, c0_control_set);
  }
  const std::string domain = utf8::to_valid(percent_decode(input));
  std::string ascii;
  bool plain = true;
  for (const char c : domain) plain = plain && static_cast<unsigned char>(c) < 0x80;
  if (plain) {
    for (const char c : domain) ascii += lower(c);
  } else {
    char* converted = nullptr;
    // IDN2_NFC_INPUT normalizes the text to NFC before conversion; the returned buffer is copied,
    // freed with idn2_free, and the copy lowercased.
    const int rc = idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK) return fail("domain-to-ASCII");
    ascii = converted;
    idn2_free(converted);
    for (char& c : ascii) c = lower(c);
  }
  if (ascii.empty()) return fail("domain-to-ASCII");
  for (const char c : ascii)
    if (forbidden_domain(static_cast<unsigned char>(c))) return fail("domain-invalid-code-point");
  // A domain ending in a number must be a whole IPv4 address: "0x7f.1" becomes 127.0.0.1.
  if (ends_in_a_number(ascii)) return parse_ipv4(ascii);
  return ascii;
}

bool is_separator(char c, bool special) { return c == '/' || (special && c == '\\'); }

// The path of a hierarchical URL from the text after its authority: segments encoded, "." and ".." resolved.
std::string parse_path(std::string_view text, bool special) {
  // One leading separator is dropped; an empty non-special path stays empty, while an empty
  // special path becomes "/".
  if (!text.empty() && is_separator(text.front(), special))
    text.remove_prefix(1);
  else if (!special && text.empty())
    return {};
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    std::size_t sep = start;
    while (sep < text.size() && !is_separator(text[sep], special)) ++sep;
    const bool last = sep >= text.size();
    std::string lowered;
    for (const char c : text.substr(start, sep - start)) lowered += lower(c);
    // Dot segments are recognized in encoded form too, in either case: "%2E" and ".%2e" count.
    const bool single = lowered == "." || lowered == "%2e";
    const bool twice = lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e";
    // ".." removes the previous segment and does nothing at the root; at the end it leaves an
    // empty segment, so "/a/b/.." gives "/a/" and "/a/./b/../c" gives "/a/c".
    if (twice) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (single) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(encode(text.substr(start, sep - start), path_set));
    }
    if (last) break;
    start = sep + 1;
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  return out;
}

}  // namespace

Result<Url> parse_url(std::string_view raw) {
  // Control characters and blanks around the text go, tabs and line breaks inside it too.
  const std::string valid = utf8::to_valid(raw);
  std::string_view trimmed = valid;
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= 0x20) trimmed.remove_prefix(1);
  while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 0x20) trimmed.remove_suffix(1);
  std::string input;
  for (const char c : trimmed)
    if (c != '\t' && c != '\n' && c != '\r') input += c;

  Url url;
  std::size_t p = 0;
  // The scheme must start with a letter and is lowercased, so "HTTPS:" is read as "https"; text
  // with no colon after the scheme characters, like "example.com/x", fails.
  if (input.empty() || !is_alpha(input[0])) return fail("missing-scheme-non-relative-URL");
  while (p < input.size() &&
         (is_alpha(input[p]) || is_digit(input[p]) || input[p] == '+' || input[p] == '-' || input[p] == '.'))
    url.scheme += lower(input[p++]);
  if (p >= input.size() || input[p] != ':') return fail("missing-scheme-non-relative-URL");
  std::string_view rest = std::string_view(input).substr(p + 1);
  const bool special = is_special(url.scheme);

  // Query and fragment come off the end first; neither holds a part of what comes before it.
  std::optional<std::string> query, fragment;
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = encode(rest.substr(hash + 1), fragment_set);
    rest = rest.substr(0, hash);
  }
  if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
    query = encode(rest.substr(mark + 1), special ? special_query_set : query_set);
    rest = rest.substr(0, mark);
  }

  std::string userinfo, path;
  // A non-special scheme without "//" has an opaque path and no host: "mailto:x" stays "mailto:x".
  const bool has_authority = special || rest.starts_with("//");
  if (has_authority) {
    // A special scheme takes any number of "/" and "\" before its authority, none included.
    if (special) {
      while (!rest.empty() && is_separator(rest.front(), true)) rest.remove_prefix(1);
    } else {
      rest.remove_prefix(2);
    }
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end], special)) ++end;
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    // The last '@' ends the credentials, so in "a@b@h" the user is "a%40b"; the first ':' starts
    // the password, and an empty password is dropped, "u:@h" giving "u@h".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      const std::string_view credentials = authority.substr(0, at);
      const std::size_t colon = credentials.find(':');
      userinfo = encode(credentials.substr(0, colon), userinfo_set);
      if (colon != std::string_view::npos) {
        const std::string password = encode(credentials.substr(colon + 1), userinfo_set);
        if (!password.empty()) userinfo += ":" + password;
      }
      authority = authority.substr(at + 1);
      if (authority.empty()) return fail("host-missing");
    }
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    // Only a colon outside brackets starts the port, so an IPv6 host keeps its colons.
    for (std::size_t i = 0; i < authority.size() && colon == std::string_view::npos; ++i) {
      if (authority[i] == '[') in_brackets = true;
      if (authority[i] == ']') in_brackets = false;
      if (authority[i] == ':' && !in_brackets) colon = i;
    }
    const std::string_view host_text = authority.substr(0, colon);
    // An empty host is refused except for file URLs and for non-special authorities with no port.
    if (host_text.empty() && (special || colon != std::string_view::npos)) {
      if (url.scheme != "file") return fail("host-missing");
    }
    if (colon != std::string_view::npos) {
      const std::string_view port_text = authority.substr(colon + 1);
      std::uint32_t port = 0;
      for (const char c : port_text) {
        if (!is_digit(c)) return fail("port-invalid");
        port = port * 10 + std::uint32_t(c - '0');
        if (port > 65535) return fail("port-out-of-range");
      }
      if (!port_text.empty() && default_port(url.scheme) != port) url.port = std::uint16_t(port);
    }
    // A file URL naming "localhost" or no host gets the empty host.
    if (url.scheme == "file" && (host_text.empty() || host_text == "localhost")) {
      url.host = "";
    } else if (host_text.empty()) {
      url.host = "";
    } else {
      auto host = parse_host(host_text, special);
      if (!host) return Error{host.error()};
      url.host = *host;
    }
    path = parse_path(rest, special);
  } else {
    path = encode(rest, c0_control_set);  // an opaque path
  }

  url.href = url.scheme + ":";
  if (url.host) {
    url.href += "//";
    if (!userinfo.empty()) url.href += userinfo + "@";
    url.href += *url.host;
    if (url.port) url.href += ":" + std::to_string(*url.port);
  } else if (path.starts_with("//")) {
    url.href += "/.";
  }
  url.href += path;
  if (query) url.href += "?" + *query;
  if (fragment) url.href += "#" + *fragment;
  return url;
}

}  // namespace quenlar::updater_ops
