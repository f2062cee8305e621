/*
 * Tests the paragraph extractor and the folder scanner. A table of XML snippets shows that
 * extract_paragraphs follows start and end tags as a text search rather than parsing the XML.
 * scan_docx_folder runs on temporary folders built with the fixture helpers. Those tests cover
 * which entries are taken and in what order, and which broken archives are skipped without failing
 * the scan. They also cover one ScanBudget spent across a whole folder, and a stop token that is
 * checked both before the first file and inside a long part.
 */
#include "docx_scanner/docx_scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../../integration/support/docx_fixture.h"
#include "../../integration/support/test_env.h"

using namespace quenlar;
using namespace quenlar::docx_scanner;
using Paragraphs = std::vector<std::string>;

// A paragraph's text ends at the first "</w:p>" after its start. In the nested row the inner run
// therefore joins the outer text, and "after" falls outside any paragraph. "<w:t />" with a space
// is not taken as self-closing, so its text reaches the next "</w:t>" and keeps "<w:t>x" as it
// stands. Entities decode in one pass, so "&amp;amp;" becomes "&amp;". Numeric references and a
// bare "&amp" stay as written. Surrounding non-breaking and ideographic spaces are trimmed.
TEST(ExtractParagraphs, FollowsTheTagsAsTextSearch) {
  struct Case {
    const char* name;
    std::string xml;
    Paragraphs expected;
  };
  const Case cases[] = {
      {"runs join, a preserved leading space stays",
       "<w:p><w:r><w:t>Bên A:</w:t></w:r><w:r><w:t xml:space=\"preserve\"> Công ty</w:t></w:r></w:p>",
       {"Bên A: Công ty"}},
      {"paragraph properties and proof marks are no new paragraph",
       "<w:p w:rsidR=\"1\"><w:pPr><w:jc "
       "w:val=\"center\"/></w:pPr><w:proofErr/><w:r><w:t>Một</w:t></w:r></w:p>",
       {"Một"}},
      {"self-closing and blank paragraphs are left out",
       "<w:p/><w:p><w:r><w:t>  </w:t></w:r></w:p><w:p><w:r><w:t>\u00a0Hai\u3000</w:t></w:r></w:p>",
       {"Hai"}},
      {"tabs, breaks and field codes add nothing",
       "<w:p><w:r><w:t>A</w:t><w:tab/><w:br/><w:instrText>PAGE</w:instrText><w:delText>x</w:delText>"
       "<w:t>B</w:t></w:r></w:p>",
       {"AB"}},
      {"entities decode once, others stay",
       "<w:p><w:r><w:t>A &amp;amp; B &lt;b&gt; &quot;c&quot; &apos;d&apos; &#160; &amp</w:t></w:r></w:p>",
       {"A &amp; B <b> \"c\" 'd' &#160; &amp"}},
      {"table cells in document order",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ô 1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>ô "
       "2</w:t></w:r></w:p>"
       "</w:tc></w:tr></w:tbl>",
       {"ô 1", "ô 2"}},
      {"an unterminated last paragraph is lost",
       "<w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:r><w:t>lost</w:t></w:r>",
       {"kept"}},
      {"a nested paragraph ends the outer one",
       "<w:p><w:r><w:t>outer "
       "</w:t></w:r><w:txbxContent><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:txbxContent>"
       "<w:r><w:t>after</w:t></w:r></w:p>",
       {"outer inner"}},
      {"a start tag followed by a tab is not recognised",
       "<w:p\tw:x=\"1\"><w:r><w:t>x</w:t></w:r></w:p>",
       {}},
      {"a self-closing run with a space reaches the next run end",
       "<w:p><w:r><w:t /><w:t>x</w:t></w:r></w:p>",
       {"<w:t>x"}},
      {"a run without its end is dropped", "<w:p><w:r><w:t>a</w:t><w:t>b</w:r></w:p>", {"a"}},
  };
  // Streaming the row name makes a failing expectation say which case broke.
  for (const auto& c : cases) EXPECT_EQ(extract_paragraphs(c.xml), c.expected) << c.name;
}

namespace {

void docx(const std::string& path, const Paragraphs& paragraphs) { tests::write_docx(path, paragraphs); }

}  // namespace

// Only names ending in ".docx", in any letter case, directly in the folder are taken. The lock
// name "~$A.docx", the bare ".docx", the ".doc" and ".bak" files, the folder "C.docx" and the file
// inside it are all left out. A non-zip file and an archive without word/document.xml are skipped.
// A valid archive with no paragraphs is kept, with an empty list.
TEST(ScanDocxFolder, TakesReadableDocxFilesOfTheFolderOnlyInByteOrder) {
  tests::TempDir dir;
  docx(dir / "b.DOCX", {"bé"});
  docx(dir / "A.docx", {"Một", "Hai"});
  docx(dir / "~$A.docx", {"lock"});
  docx(dir / "notes.doc", {"old"});
  docx(dir / "archive.docx.bak", {"bak"});
  docx(dir / ".docx", {"no extension"});
  std::filesystem::create_directory(dir / "C.docx");
  docx(dir / "C.docx/inner.docx", {"sub-folder"});
  tests::write_all(dir / "not a zip.docx", "hello");
  docx(dir / "empty.docx", {});
  tests::write_zip(dir / "no body.docx", {{"word/other.xml", "<w:p><w:r><w:t>x</w:t></w:r></w:p>"}});
  // These are the same bytes as A.docx, under a name that is not valid UTF-8. The expectation
  // below shows this file reported as "document.docx".
  tests::write_all(dir / "Ab\xFF.docx", tests::read_all(dir / "A.docx"));

  auto scanned = scan_docx_folder(dir.path());
  ASSERT_TRUE(scanned.ok()) << scanned.error();
  std::vector<std::pair<std::string, Paragraphs>> got;
  for (const auto& d : *scanned) got.emplace_back(d.fileName, d.paragraphs);
  // Order follows the bytes of the reported name, with no case folding: "A" (0x41) comes before
  // "b" (0x62). The copy reported as "document.docx" sorts after "b.DOCX", not beside "A.docx".
  EXPECT_EQ(got, (std::vector<std::pair<std::string, Paragraphs>>{{"A.docx", {"Một", "Hai"}},
                                                                  {"b.DOCX", {"bé"}},
                                                                  {"document.docx", {"Một", "Hai"}},
                                                                  {"empty.docx", {}}}));
}

TEST(ScanDocxFolder, BadEntriesAreSkippedNotFatal) {
  tests::TempDir dir;
  docx(dir / "good.docx", {"ok"});
  const std::string body = tests::document_xml({"x"});
  // Stored and deflated entries are read; another method is not.
  tests::write_zip(dir / "stored.docx", {{"word/document.xml", body, ZIP_CM_STORE}});
  // The bzip2 archive is only built when libzip can write that method. It is never among the
  // expected names either way.
  if (zip_compression_method_supported(ZIP_CM_BZIP2, 1)) {
    tests::write_zip(dir / "bzip2.docx", {{"word/document.xml", body, ZIP_CM_BZIP2}});
  }
  // A wrong checksum: flip one byte of the stored content.
  tests::write_zip(dir / "crc.docx", {{"word/document.xml", body, ZIP_CM_STORE}});
  std::string bytes = tests::read_all(dir / "crc.docx");
  // A stored entry keeps the XML uncompressed in the archive, so the first "<w:t" in the raw bytes
  // lies in the document text. Flipping one bit ten bytes on makes the archive's recorded checksum
  // disagree with the content.
  const std::size_t at = bytes.find("<w:t");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 10] ^= 0x01;
  tests::write_all(dir / "crc.docx", bytes);
  // Not UTF-8.
  tests::write_zip(dir / "latin1.docx", {{"word/document.xml", "<w:p><w:r><w:t>\xE9</w:t></w:r></w:p>"}});
  // Unreadable for this user (has no effect when the tests run as root).
  docx(dir / "locked.docx", {"secret"});
  ::chmod((dir / "locked.docx").c_str(), 0);

  auto scanned = scan_docx_folder(dir.path());
  ASSERT_TRUE(scanned.ok());
  std::vector<std::string> names;
  for (const auto& d : *scanned) names.push_back(d.fileName);
  // Permission bits do not stop the superuser. As root the locked file reads normally and sorts
  // between the other two.
  if (::geteuid() == 0) {
    EXPECT_EQ(names, (std::vector<std::string>{"good.docx", "locked.docx", "stored.docx"}));
  } else {
    EXPECT_EQ(names, (std::vector<std::string>{"good.docx", "stored.docx"}));
  }
}

TEST(ScanDocxFolder, AHugeDocumentPartIsSkippedWithoutBeingHeld) {
  tests::TempDir dir;
  // Compresses to a few tens of kilobytes, unpacks past the limit.
  std::string huge = "<w:p><w:r><w:t>";
  // The body alone is kMaxDocumentPartSize bytes, so the surrounding tags carry the unpacked part
  // past the limit. Runs of spaces compress to very little.
  huge.append(kMaxDocumentPartSize, ' ');
  huge += "x</w:t></w:r></w:p>";
  tests::write_zip(dir / "bomb.docx", {{"word/document.xml", huge}});
  // This frees the test's own copy before any reading starts.
  huge.clear();
  huge.shrink_to_fit();
  docx(dir / "small.docx", {"nhỏ"});
  // Read alone, the file fails with a reason. In the folder scan the same failure only drops it.
  auto part = extract_docx_paragraphs(dir / "bomb.docx");
  ASSERT_FALSE(part.ok());
  EXPECT_EQ(part.error(), "the document part is too large");
  auto scanned = scan_docx_folder(dir.path());
  ASSERT_TRUE(scanned.ok());
  ASSERT_EQ(scanned->size(), 1u);
  EXPECT_EQ((*scanned)[0].fileName, "small.docx");
}

TEST(ScanDocxFolder, MissingFolderAFileOrAnEmptyFolder) {
  tests::TempDir dir;
  // A missing path and a path naming a regular file give the same message.
  EXPECT_EQ(scan_docx_folder(dir / "none").error(), "Thư mục không tồn tại.");
  tests::write_all(dir / "file.docx", "x");
  EXPECT_EQ(scan_docx_folder(dir / "file.docx").error(), "Thư mục không tồn tại.");
  std::filesystem::create_directory(dir / "empty");
  auto empty = scan_docx_folder(dir / "empty");
  ASSERT_TRUE(empty.ok());
  // An existing empty folder is a success with an empty list, not an error.
  EXPECT_TRUE(empty->empty());
}

// Five files of 50,000 paragraphs make 250,000 in total, past the default 200,000. No single file
// reaches that limit, yet the whole scan fails rather than returning part of the folder.
TEST(ScanDocxFolder, OneBudgetCoversTheWholeFolder) {
  // Many files of tiny paragraphs: each file is small, the folder together is past the budget.
  tests::TempDir dir;
  const std::vector<std::string> tiny(50'000, "a");
  for (int i = 0; i < 5; ++i) docx(dir / ("f" + std::to_string(i) + ".docx"), tiny);
  auto scanned = scan_docx_folder(dir.path());
  ASSERT_FALSE(scanned.ok());
  EXPECT_EQ(scanned.error(), folder_too_large_text(ScanBudget{}));
  EXPECT_EQ(
      scanned.error(),
      "Thư mục quá lớn để quét: các tệp Word vượt quá giới hạn 256 MiB dữ liệu giải nén, 64 MiB văn bản "
      "hoặc 200000 đoạn văn.");

  // At the edge of a smaller budget: exactly spent is fine, one paragraph or one byte more is not.
  tests::TempDir small;
  docx(small / "a.docx", {"abc", "de"});
  docx(small / "b.docx", {"fgh"});
  struct Case {
    ScanBudget budget;
    bool ok;
  };
  // The fields are text bytes, then paragraphs. "abc" + "de" + "fgh" is 3 + 2 + 3 = 8 bytes in 3
  // paragraphs, so {8, 3} is spent exactly and passes. {8, 2} is one paragraph short, and {7, 3}
  // is one byte short.
  const Case cases[] = {{{8, 3}, true}, {{8, 2}, false}, {{7, 3}, false}, {{100, 100}, true}};
  for (const auto& c : cases) {
    auto r = scan_docx_folder(small.path(), c.budget);
    EXPECT_EQ(r.ok(), c.ok) << c.budget.text_bytes << " " << c.budget.paragraphs;
    if (r.ok()) {
      EXPECT_EQ(r->size(), 2u);
    }
  }
}

TEST(ScanDocxFolder, EmptyParagraphsAndUnpackedBytesCountAgainstTheFolder) {
  // Small archives of many empty paragraphs: nothing of them is text, yet they cost reading.
  std::string empty_paragraphs;
  for (int i = 0; i < 20'000; ++i) empty_paragraphs += "<w:p></w:p>";
  const std::string part = tests::document_xml({"Điều 1"});
  // The empty paragraphs are spliced in before "<w:sectPr/>", so they stay inside the body and
  // "Điều 1" stays first in each file.
  const std::string padded =
      part.substr(0, part.find("<w:sectPr/>")) + empty_paragraphs + "<w:sectPr/></w:body></w:document>";
  tests::TempDir dir;
  for (int i = 0; i < 4; ++i)
    tests::write_zip(dir / ("f" + std::to_string(i) + ".docx"), tests::docx_entries(padded));
  // The third field caps unpacked bytes. Exactly 4 × padded.size() passes and one less fails, so
  // only the four document parts are counted. 4 × 20,000 empty plus 4 real paragraphs is 80,004,
  // which is over a cap of 80,000.
  const struct {
    const char* label;
    ScanBudget budget;
    bool ok;
  } cases[] = {
      {"room for all", {1 << 20, 100'000, 4 * padded.size()}, true},
      {"empty paragraphs count", {1 << 20, 4 * 20'000, 4 * padded.size()}, false},
      {"unpacked bytes of the folder count", {1 << 20, 100'000, 4 * padded.size() - 1}, false},
      {"one file's worth is no folder's worth", {1 << 20, 100'000, padded.size() + 1}, false},
  };
  for (const auto& c : cases) {
    auto r = scan_docx_folder(dir.path(), c.budget);
    EXPECT_EQ(r.ok(), c.ok) << c.label;
    if (r.ok()) {
      ASSERT_EQ(r->size(), 4u);
      EXPECT_EQ((*r)[0].paragraphs, Paragraphs{"Điều 1"});
    } else {
      // The failure text is built from the budget passed in, not from the defaults.
      EXPECT_EQ(r.error(), folder_too_large_text(c.budget)) << c.label;
    }
  }
}

TEST(ScanDocxFolder, AStopRequestEndsTheScan) {
  tests::TempDir dir;
  docx(dir / "a.docx", {"một"});
  docx(dir / "b.docx", {"hai"});
  // Asked before the scan: it ends before the first file.
  std::stop_source before;
  before.request_stop();
  // A stop already requested ends the scan before any file is read, with kScanStopped instead of a
  // partial list.
  auto stopped = scan_docx_folder(dir.path(), {}, before.get_token());
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), kScanStopped);

  // The search inside a long file looks at the request too, and reports the file as not read whole.
  const std::string xml = tests::document_xml(std::vector<std::string>(100'000, "x"));
  ScanBudget budget;
  bool within = true;
  std::stop_source during;
  during.request_stop();
  // This overload charges the given budget and clears "within" when the search stops early. Here
  // none of the 100,000 paragraphs comes back.
  EXPECT_TRUE(extract_paragraphs(xml, budget, within, during.get_token()).empty());
  EXPECT_FALSE(within);

  // Not asked: the same folder scans whole.
  auto whole = scan_docx_folder(dir.path(), {}, std::stop_source().get_token());
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole->size(), 2u);
}
