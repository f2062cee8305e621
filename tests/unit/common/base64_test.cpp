#include "common/base64.h"

#include <gtest/gtest.h>

#include <string>

using quenlar::base64::decode_strict;
using quenlar::base64::encode;

TEST(Base64, EncodesWithPaddingAndRoundTripsEveryByte) {
  EXPECT_EQ(encode(""), "");
  EXPECT_EQ(encode("f"), "Zg==");
  EXPECT_EQ(encode("fo"), "Zm8=");
  EXPECT_EQ(encode("foo"), "Zm9v");
  EXPECT_EQ(encode("\xFB\xFF"), "+/8=");
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (std::size_t len : {0u, 1u, 2u, 3u, 255u, 256u}) {
    auto back = decode_strict(encode(all.substr(0, len)));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, all.substr(0, len));
  }
}

TEST(Base64, AcceptsOnlyWhiteSpaceAroundTheText) {
  struct Case {
    std::string text, bytes;
  };
  const Case cases[] = {
      {"Zm9v", "foo"},
      {"  Zm9vYg==\r\n", "foob"},
      {"\tZm8=\n", "fo"},
      {"\xC2\xA0Zg==\xE3\x80\x80", "f"},  // no-break space and ideographic space are white space too
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    auto decoded = decode_strict(c.text);
    ASSERT_TRUE(decoded.ok()) << c.text << ": " << decoded.error();
    EXPECT_EQ(*decoded, c.bytes) << c.text;
  }
}

TEST(Base64, RefusesEverythingElseWithAReason) {
  const char* cases[] = {
      "Zm9v\nYmFy",  // line break inside
      "Zm 9v",       // space inside
      "Zm9",         // length not a multiple of four
      "Zg",          // padding missing
      "Zg=",         // padding short
      "Z===",        // too much padding
      "Zg==Zm9v",    // padding before the end
      "Zm=v",        // padding in the middle of a group
      "Zh==",        // unused bits not zero
      "Zm9=",        // unused bits not zero (one pad)
      "Zm9v-_==",    // URL-safe alphabet
      "Zm9v\xC3\xA9",
  };
  for (const char* text : cases) {
    auto decoded = decode_strict(text);
    ASSERT_FALSE(decoded.ok()) << text;
    EXPECT_FALSE(decoded.error().empty());
  }
}
