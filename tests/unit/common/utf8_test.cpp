#include "common/utf8.h"

#include <gtest/gtest.h>

#include "common/unicode_white_space.h"

namespace quenlar {
namespace {

TEST(Utf8, ValidityAndRepair) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string repaired;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"", true, ""},
      {"Hợp đồng", true, "Hợp đồng"},
      {"\xF0\x9F\x93\x84", true, "\xF0\x9F\x93\x84"},  // U+1F4C4
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"a\xFF"
       "b",
       false, "a" + fffd + "b"},                               // never a lead byte
      {"\xC0\xAF", false, fffd + fffd},                        // overlong "/"
      {"\xE0\x80\xAF", false, fffd + fffd + fffd},             // overlong, three bytes
      {"\xED\xA0\x80", false, fffd + fffd + fffd},             // surrogate U+D800
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xE1\x80", false, fffd},                               // cut short at the end
      {"\xE1\x80"
       "A",
       false, fffd + "A"},    // cut short, next char kept
      {"\x80", false, fffd},  // lone continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::is_valid(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(utf8::to_valid(c.bytes), c.repaired) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(utf8::is_valid(utf8::to_valid(c.bytes)));
  }
}

TEST(UnicodeWhiteSpace, TrimAndBlank) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"\xC2\xA0x\xE3\x80\x80", "x"},                              // no-break space, ideographic space
      {"\xE2\x80\x8A a b \xE2\x80\xA9", "a b"},                    // hair space, paragraph separator
      {"\xC2\x85x\xE1\x9A\x80", "x"},                              // next line, ogham space mark
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // zero-width space is not white space
      {"\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},                        // byte-order mark is not white space
      {"  {\"a\": 1}\n", "{\"a\": 1}"},
      {" \xFF ", "\xFF"},  // ill-formed bytes count as content
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode::trim_white_space(c.text), c.trimmed) << testing::PrintToString(c.text);
    EXPECT_EQ(unicode::is_blank(c.text), c.trimmed.empty()) << testing::PrintToString(c.text);
  }
}

TEST(UnicodeWhiteSpace, ExactlyTheWhiteSpaceProperty) {
  int count = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) count += unicode::is_white_space(cp) ? 1 : 0;
  EXPECT_EQ(count, 25);
  for (char32_t cp : {U'\u1680', U'\u2000', U'\u200A', U'\u2028', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(unicode::is_white_space(cp));
  }
  for (char32_t cp : {U'\u180E', U'\u200B', U'\u2060', U'\uFEFF'}) EXPECT_FALSE(unicode::is_white_space(cp));
}

}  // namespace
}  // namespace quenlar
