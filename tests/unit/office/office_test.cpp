/*
 * Tests the worker protocol's line format and its refusals, the Word package checks, the warm-up
 * document, the detection of external links, and the choice of allocator preload. Everything works
 * on strings or temporary files. allocator_preload is given a predicate in place of the
 * filesystem, so no office program runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../integration/support/docx_fixture.h"
#include "../common/temp_dir.h"
#include "common/file_uri.h"
#include "office/office_profile.h"
#include "office/word_package.h"
#include "office/worker_protocol.h"

using namespace quenlar;
namespace protocol = office::protocol;

TEST(WorkerProtocol, ARequestReadsBackAsItsTwoUrls) {
  const std::string line =
      protocol::convert_request("file:///a/1.docx", "file:///b/C%C3%B4ng%20v%C4%83n.pdf");
  // A request is one line ending in '\n'. Both URLs come back percent-encoded as sent, and a
  // trailing "\r\n" is also accepted.
  EXPECT_EQ(line.back(), '\n');
  const auto request = protocol::parse_request(line);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->docx_url, "file:///a/1.docx");
  EXPECT_EQ(request->pdf_url, "file:///b/C%C3%B4ng%20v%C4%83n.pdf");
  EXPECT_TRUE(protocol::parse_request("convert file:///a file:///b\r\n"));
}

TEST(WorkerProtocol, AnythingButTwoUrlsIsNoRequest) {
  // Only "convert" in lowercase with exactly two non-empty URLs, each after a single space, is a
  // request.
  for (const char* line : {"", "convert", "convert file:///a", "convert file:///a ", "convert  file:///b",
                           "convert file:///a file:///b file:///c", "print file:///a file:///b",
                           "CONVERT file:///a file:///b"}) {
    EXPECT_FALSE(protocol::parse_request(line)) << line;
  }
}

TEST(WorkerProtocol, RepliesKeepTheirTextOnOneLine) {
  const std::string line = protocol::error_reply("first\nsecond\r\nthird");
  // Each '\n' and '\r' becomes a space, so "\r\n" leaves two spaces between "second" and "third".
  // The reply keeps its one-line form.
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
    // parse_reply accepts only the word expected at that moment. "ready" is no ok reply, and a
    // bare "error" or other output is nothing.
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
  // Random bytes, text, an empty file and a zip without a content type list are all rejected. A
  // missing file gives false, not an error.
  const std::pair<std::string, bool> cases[] = {{"good.docx", true},      {"random.docx", false},
                                                {"text.docx", false},     {"empty.docx", false},
                                                {"no-types.docx", false}, {"missing.docx", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(office::is_word_package(dir / name), expected) << name;
}

TEST(WordPackage, TheWarmUpDocumentIsAWordPackageWithItsText) {
  tests::TempDir dir;
  const std::string path = dir / "warm-up.docx";
  tests::write_all(path, "an older file in the way");
  // An existing file at the path is replaced.
  ASSERT_TRUE(office::write_warm_up_document(path).ok());
  EXPECT_TRUE(office::is_word_package(path));
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  EXPECT_GE(zip_name_locate(archive, "word/document.xml", 0), 0);
  EXPECT_GE(zip_name_locate(archive, "_rels/.rels", 0), 0);
  // zip_discard closes the archive without writing anything back.
  zip_discard(archive);

  EXPECT_FALSE(office::write_warm_up_document(dir / "no-such-folder/warm-up.docx").ok());
}

TEST(WordPackage, LinksOutOfThePackageOtherThanHyperlinksAreFound) {
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  const std::string hyperlink =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
  const std::string tmpl =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";
  // A relationship pointing outside the package is reported unless it is a hyperlink. An absolute
  // target counts even without TargetMode. Single quotes, an entity in the value and a prefixed
  // element name are still read as the same attributes. A picture inside the package passes.
  const struct {
    const char* label;
    std::string relationship;
    bool refused;
  } cases[] = {
      {"picture by address",
       "<Relationship Id=\"rIdPicture\" Type=\"" + image +
           "\" Target=\"http://127.0.0.1:9/p.png\" TargetMode=\"External\"/>",
       true},
      {"picture by path",
       "<Relationship Id=\"rIdPicture\" Type=\"" + image +
           "\" Target=\"file:///etc/x.png\" TargetMode=\"External\"/>",
       true},
      {"template",
       "<Relationship Id=\"rIdPicture\" Type=\"" + tmpl +
           "\" Target=\"\\\\server\\t.dotx\" TargetMode=\"External\"/>",
       true},
      {"single quotes and an entity in the mode",
       "<Relationship Id='rIdPicture' Type='" + image +
           "' TargetMode='Exter&#110;al' Target='http://a/p.png'/>",
       true},
      {"a prefixed element",
       "<pr:Relationship xmlns:pr=\"x\" Id=\"rIdPicture\" Type=\"" + image +
           "\" Target=\"http://a/p.png\" TargetMode=\"External\"/>",
       true},
      {"an address without the mode",
       "<Relationship Id=\"rIdPicture\" Type=\"" + image + "\" Target=\"http://a/p.png\"/>", true},
      {"a hyperlink",
       "<Relationship Id=\"rIdPicture\" Type=\"" + hyperlink +
           "\" Target=\"https://a/\" TargetMode=\"External\"/>",
       false},
      {"a picture in the package",
       "<Relationship Id=\"rIdPicture\" Type=\"" + image + "\" Target=\"media/image1.png\"/>", false},
  };
  tests::TempDir dir;
  for (const auto& c : cases) {
    tests::write_docx_with_linked_picture(dir / "x.docx", c.relationship);
    const auto found = office::external_link_in(dir / "x.docx");
    EXPECT_EQ(found.has_value(), c.refused) << c.label << (found ? ": " + *found : "");
    if (found) {
      // The finding names the relationships part it came from.
      EXPECT_EQ(found->rfind("word/_rels/document.xml.rels: ", 0), 0u) << c.label;
    }
  }
  tests::write_docx(dir / "plain.docx", {"Điều 1"});
  EXPECT_FALSE(office::external_link_in(dir / "plain.docx"));
}

TEST(WorkerProtocol, TheWorkerConvertsOnlyLocalFilesAndNeverOntoTheWordFile) {
  tests::TempDir dir;
  tests::write_all(dir / "a.docx", "x");
  std::filesystem::create_hard_link(dir / "a.docx", dir / "same.pdf");
  const std::string a = file_uri(dir / "a.docx");
  // An empty refusal means the request is accepted. Only file URLs with no host count as local,
  // and a bad escape is refused the same way. A PDF that is the Word file is refused, whether the
  // path is written with an escape or the file is reached by a hard link.
  const struct {
    const char* label;
    std::string docx, pdf;
    std::string refusal;  // empty: converted
  } cases[] = {
      {"two local files", a, file_uri(dir / "a.pdf"), ""},
      {"a remote input", "http://127.0.0.1:9/a.docx", file_uri(dir / "a.pdf"),
       "Error: only local files are converted"},
      {"a remote output", a, "http://127.0.0.1:9/a.pdf", "Error: only local files are converted"},
      {"a file on another host", "file://server/a.docx", file_uri(dir / "a.pdf"),
       "Error: only local files are converted"},
      {"convert X X", a, a, "Error: the PDF would replace the Word file"},
      {"the same path written otherwise", a, "file://" + (dir / "%61.docx"),
       "Error: the PDF would replace the Word file"},
      {"the same file by another name", a, file_uri(dir / "same.pdf"),
       "Error: the PDF would replace the Word file"},
      {"a bad escape", a, "file:///tmp/%zz.pdf", "Error: only local files are converted"},
  };
  for (const auto& c : cases) {
    const auto refused = office::protocol::refusal({c.docx, c.pdf});
    EXPECT_EQ(refused.value_or(""), c.refusal) << c.label;
  }
}

TEST(OfficeEnvironment, JemallocIsPreloadedFromTheCLibrarysFolderOnlyWhenNothingElseIs) {
  struct Case {
    const char* libc;
    std::vector<std::string> present;
    const char* preloaded;
    std::string expected;
  };
  const std::string usr = "/usr/lib/x86_64-linux-gnu/libjemalloc.so.2";
  const std::string lib = "/lib/x86_64-linux-gnu/libjemalloc.so.2";
  // The C library's own folder is searched first, and a /lib folder also falls back to /usr/lib,
  // while /usr/lib never falls back to /lib. A non-empty LD_PRELOAD gives "", but an empty one
  // counts as unset. A C library path that is empty or has no folder gives "".
  const std::vector<Case> cases = {
      {"/lib/x86_64-linux-gnu/libc.so.6", {usr}, nullptr, usr},  // a /lib that is /usr/lib
      {"/lib/x86_64-linux-gnu/libc.so.6", {lib, usr}, nullptr, lib},
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", {usr}, nullptr, usr},
      {"/usr/lib/x86_64-linux-gnu/libc.so.6",
       {lib},
       nullptr,
       ""},  // never a folder beside another C library's
      {"/lib/x86_64-linux-gnu/libc.so.6", {}, nullptr, ""},
      {"/lib/x86_64-linux-gnu/libc.so.6", {usr}, "/opt/other.so", ""},  // somebody's own preload stays alone
      {"/lib/x86_64-linux-gnu/libc.so.6", {usr}, "", usr},              // set but empty: nothing preloaded
      {"", {usr}, nullptr, ""},                                         // the C library was not found
      {"libc.so.6", {usr}, nullptr, ""},
  };
  for (const auto& c : cases) {
    // This stands in for the filesystem, so each case lists exactly the files that exist.
    const auto exists = [&](const std::string& path) {
      return std::find(c.present.begin(), c.present.end(), path) != c.present.end();
    };
    EXPECT_EQ(office::allocator_preload(c.libc, exists, c.preloaded), c.expected)
        << c.libc << " preloaded " << (c.preloaded ? c.preloaded : "(unset)");
  }
}
