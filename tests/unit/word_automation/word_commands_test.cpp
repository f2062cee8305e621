/*
 * Runs the commands that convert, print and open Word documents against a FakeOffice fixture. Its
 * programs in office.bin log each call's arguments one per line, ending in --end--, and its
 * scratch() names paths in a temporary area. Each test checks the reply text and what reached
 * those logs, or that nothing did.
 */
#include "word_automation/word_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/base64.h"
#include "fake_office.h"
#include "output_files/desktop.h"

using namespace quenlar;
using namespace quenlar::word_automation;
namespace fsys = std::filesystem;

TEST(ConvertDocxToPdf, RepliesThePdfPathAndMakesItsFolders) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "a");
  // The missing folders x/y are created first, and the PDF reads PDF:a, so the converter was given
  // the source file's contents.
  auto converted = convert_docx_to_pdf(docs / "a.docx", docs / "x/y/a.pdf");
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_EQ(*converted, docs / "x/y/a.pdf");
  EXPECT_EQ(tests::read_all(docs / "x/y/a.pdf"), "PDF:a");
}

TEST(ConvertDocxToPdf, AMissingSourceFailsBeforeAnythingIsMade) {
  tests::FakeOffice office;
  tests::TempDir docs;
  auto converted = convert_docx_to_pdf(docs / "none.docx", docs / "x/a.pdf");
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error(), "Không tìm thấy tệp Word nguồn.");
  // The missing source is reported before the folder is made or the converter runs, so neither x
  // nor soffice.log exists.
  EXPECT_FALSE(tests::exists(docs / "x"));
  EXPECT_FALSE(tests::exists(office.bin / "soffice.log"));

  tests::write_all(docs / "a.docx", "a");
  tests::write_all(docs / "file", "in the way");
  // A plain file where a folder belongs makes folder creation fail, and the system error text is
  // appended to the message.
  auto blocked = convert_docx_to_pdf(docs / "a.docx", docs / "file/a.pdf");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "Không tạo được thư mục PDF: File exists");
}

TEST(PrintDocxWithWord, ConvertsThenHandsThePdfToLpWithTheCopiesUsed) {
  const std::pair<std::optional<std::uint32_t>, std::string> cases[] = {
      {std::nullopt, "1"}, {0, "1"}, {7, "7"}, {51, "50"}, {4000000000u, "50"}};
  for (const auto& [copies, used] : cases) {
    tests::FakeOffice office;
    auto printed = print_docx_with_word(base64::encode("doc"), "In/Bộ 1.docx", std::string("  HP Lầu 2 "), copies);
    ASSERT_TRUE(printed.ok()) << printed.error();
    EXPECT_EQ(*printed, "Đã gửi lệnh in (" + used + " bản) thành công.");
    // The slash in the document name becomes an underscore in the scratch copy, and the PDF sits
    // beside it. lp gets the trimmed printer name after -d and the count after -n.
    const std::string copy = office.scratch("QuenlarStudioPrint/In_Bộ 1.docx");
    EXPECT_EQ(tests::read_all(copy), "doc");
    EXPECT_EQ(tests::read_all(office.scratch("QuenlarStudioPrint/In_Bộ 1.pdf")), "PDF:doc");
    EXPECT_EQ(tests::read_all(office.bin / "lp.log"),
              "-d\nHP Lầu 2\n-n\n" + used + "\n--\n" + office.scratch("QuenlarStudioPrint/In_Bộ 1.pdf") +
                  "\n--end--\n");
  }
}

TEST(PrintDocxWithWord, WithoutAPrinterNameTheDefaultDestinationIsUsed) {
  EXPECT_EQ(lp_arguments(std::nullopt, 1, "/p.pdf"), (std::vector<std::string>{"lp", "-n", "1", "--", "/p.pdf"}));
  EXPECT_EQ(lp_arguments(std::string(" \t"), 2, "/p.pdf"),
            (std::vector<std::string>{"lp", "-n", "2", "--", "/p.pdf"}));
  // A blank name leaves out -d, while a name starting with a dash is still passed as the value of
  // -d.
  EXPECT_EQ(lp_arguments(std::string("-x"), 3, "/p.pdf"),
            (std::vector<std::string>{"lp", "-d", "-x", "-n", "3", "--", "/p.pdf"}));
}

TEST(PrintDocxWithWord, FailuresKeepTheirOwnTexts) {
  {
    tests::FakeOffice office(true, 1);
    auto printed = print_docx_with_word(base64::encode("doc"), "a.docx", std::string("Nope"), 1);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "lp: Error - The printer or class does not exist.");
  }
  {
    tests::FakeOffice office;
    // Bad base64 fails before the converter runs, so soffice.log stays absent.
    auto printed = print_docx_with_word("%%%", "a.docx", std::nullopt, 1);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error().rfind("Dữ liệu tệp in không hợp lệ: ", 0), 0u);
    EXPECT_FALSE(tests::exists(office.bin / "soffice.log"));
  }
  {
    tests::FakeOffice office;
    tests::write_all(office.scratch(), "a file where the private folder belongs");
    auto printed = print_docx_with_word(base64::encode("doc"), "a.docx", std::nullopt, 1);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error().rfind("Không tạo được thư mục in tạm: ", 0), 0u) << printed.error();
  }
  {
    tests::FakeOffice office;
    auto printed = print_docx_with_word(base64::encode("BROKEN"), "a.docx", std::nullopt, 1);
    ASSERT_FALSE(printed.ok());
    // A document the converter cannot load fails with the converter's text prefixed by the name,
    // and lp never runs.
    EXPECT_EQ(printed.error(), "a.docx: Error: source file could not be loaded");
    EXPECT_FALSE(tests::exists(office.bin / "lp.log"));
  }
}

TEST(OpenDocxInWord, WritesAPreviewCopyAndOpensItWithTheDefaultProgram) {
  tests::FakeOffice office;
  // Whitespace around the base64 is accepted. The name ../Hợp đồng?.docx is stored as _Hợp
  // đồng_.docx, so the copy stays inside QuenlarStudioPreview.
  auto opened = open_docx_in_word(" " + base64::encode("PK") + "\n", "../Hợp đồng?.docx");
  ASSERT_TRUE(opened.ok()) << opened.error();
  const std::string copy = office.scratch("QuenlarStudioPreview/_Hợp đồng_.docx");
  EXPECT_EQ(*opened, copy);
  EXPECT_EQ(tests::read_all(copy), "PK");
  EXPECT_EQ(tests::wait_for_record(office.bin / "gio.log"), "open\n" + output_files::file_uri(copy) + "\n--end--\n");
}

TEST(OpenDocxInWord, FailuresKeepTheirOwnTexts) {
  tests::FakeOffice office;
  auto bad = open_docx_in_word("Zm9v YmFy", "a.docx");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("Dữ liệu tệp Word không hợp lệ: ", 0), 0u);

  fsys::remove(office.bin / "gio");
  auto no_gio = open_docx_in_word(base64::encode("PK"), "a.docx");
  ASSERT_FALSE(no_gio.ok());
  EXPECT_EQ(no_gio.error(), "Không thể mở Microsoft Word: No such file or directory");
  // When gio is missing, the reply carries the system error, yet the preview copy already written
  // stays in place.
  EXPECT_TRUE(tests::exists(office.scratch("QuenlarStudioPreview/a.docx"))) << "the copy stays";
}
