#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../../integration/support/docx_fixture.h"
#include "../common/temp_dir.h"
#include "office/word_package.h"
#include "office/worker_protocol.h"

using namespace quenlar;
namespace protocol = office::protocol;

TEST(WorkerProtocol, ARequestReadsBackAsItsTwoUrls) {
  const std::string line =
      protocol::convert_request("file:///a/1.docx", "file:///b/C%C3%B4ng%20v%C4%83n.pdf");
  EXPECT_EQ(line.back(), '\n');
  const auto request = protocol::parse_request(line);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->docx_url, "file:///a/1.docx");
  EXPECT_EQ(request->pdf_url, "file:///b/C%C3%B4ng%20v%C4%83n.pdf");
  EXPECT_TRUE(protocol::parse_request("convert file:///a file:///b\r\n"));
}

TEST(WorkerProtocol, AnythingButTwoUrlsIsNoRequest) {
  for (const char* line : {"", "convert", "convert file:///a", "convert file:///a ", "convert  file:///b",
                           "convert file:///a file:///b file:///c", "print file:///a file:///b",
                           "CONVERT file:///a file:///b"}) {
    EXPECT_FALSE(protocol::parse_request(line)) << line;
  }
}

TEST(WorkerProtocol, RepliesKeepTheirTextOnOneLine) {
  const std::string line = protocol::error_reply("first\nsecond\r\nthird");
  EXPECT_EQ(line, "error first second  third\n");
  const auto error = protocol::parse_reply(line, protocol::kOk);
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->success);
  EXPECT_EQ(error->text, "first second  third");

  const auto ok = protocol::parse_reply("ok\n", protocol::kOk);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->success);
  const auto ready = protocol::parse_reply("ready", protocol::kReady);
  ASSERT_TRUE(ready);
  EXPECT_TRUE(ready->success);
  // The word for the other moment, or chatter, is no reply.
  for (const char* other : {"ready", "okay", "", "Warning: something", "error"}) {
    EXPECT_FALSE(protocol::parse_reply(other, protocol::kOk)) << other;
  }
}

TEST(WordPackage, OnlyAZipPackageWithAContentTypeListCounts) {
  tests::TempDir dir;
  tests::write_docx(dir / "good.docx", {"Hợp đồng"});
  tests::write_all(dir / "random.docx", std::string("\x13\x37\0\xff garbage", 13));
  tests::write_all(dir / "text.docx", "Hợp đồng kinh tế\n");
  tests::write_all(dir / "empty.docx", "");
  tests::write_zip(dir / "no-types.docx", {{"word/document.xml", tests::document_xml({"x"})}});
  const std::pair<std::string, bool> cases[] = {{"good.docx", true},      {"random.docx", false},
                                                {"text.docx", false},     {"empty.docx", false},
                                                {"no-types.docx", false}, {"missing.docx", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(office::is_word_package(dir / name), expected) << name;
}

TEST(WordPackage, TheWarmUpDocumentIsAWordPackageWithItsText) {
  tests::TempDir dir;
  const std::string path = dir / "warm-up.docx";
  tests::write_all(path, "an older file in the way");
  ASSERT_TRUE(office::write_warm_up_document(path).ok());
  EXPECT_TRUE(office::is_word_package(path));
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  EXPECT_GE(zip_name_locate(archive, "word/document.xml", 0), 0);
  EXPECT_GE(zip_name_locate(archive, "_rels/.rels", 0), 0);
  zip_discard(archive);

  EXPECT_FALSE(office::write_warm_up_document(dir / "no-such-folder/warm-up.docx").ok());
}
