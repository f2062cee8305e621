/*
 * Checks that file_uri percent-encodes UTF-8 bytes, spaces, quotes and '%', but not unreserved
 * characters or slashes.
 */
#include "common/file_uri.h"

#include <gtest/gtest.h>

using namespace quenlar;

TEST(FileUri, PercentEncodesEverythingButUnreservedCharactersAndSlashes) {
  EXPECT_EQ(file_uri("/tmp/Hồ sơ/a'b\"c%.docx"), "file:///tmp/H%E1%BB%93%20s%C6%A1/a%27b%22c%25.docx");
  EXPECT_EQ(file_uri("/x/-y_z~.1"), "file:///x/-y_z~.1");
}
