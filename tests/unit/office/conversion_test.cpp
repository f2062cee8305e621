#include "office/conversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_office.h"

using namespace quenlar;
using namespace quenlar::office;
namespace fsys = std::filesystem;

TEST(ConvertDocxToPdf, RepliesThePdfPathAndMakesItsFolders) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "a");
  // Neither "x" nor "y" exists beforehand; the call creates both folders before converting.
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
  EXPECT_FALSE(tests::exists(docs / "x"));
  // A missing source fails before any output folder is made or soffice is run.
  EXPECT_FALSE(tests::exists(office.bin / "soffice.log"));

  tests::write_all(docs / "a.docx", "a");
  tests::write_all(docs / "file", "in the way");
  auto blocked = convert_docx_to_pdf(docs / "a.docx", docs / "file/a.pdf");
  ASSERT_FALSE(blocked.ok());
  // A regular file where a folder is needed blocks the PDF folder, and the system's reason is
  // appended to the message.
  EXPECT_EQ(blocked.error(), "Không tạo được thư mục PDF: File exists");
}

TEST(DetectWordAvailable, LooksForTheOfficeProgramOnPath) {
  tests::TempDir bin;
  tests::EnvGuard path("PATH", bin.path());
  // PATH holds only the empty temporary folder. Either program name counts, but only when it is
  // executable.
  EXPECT_FALSE(detect_word_available());
  tests::write_program(bin.path(), "libreoffice", "exit 0\n");
  EXPECT_TRUE(detect_word_available());
  std::filesystem::remove(bin / "libreoffice");
  tests::write_all(bin / "soffice", "not executable");
  EXPECT_FALSE(detect_word_available());
  tests::write_program(bin.path(), "soffice", "exit 0\n");
  EXPECT_TRUE(detect_word_available());
}

TEST(ConvertDocxToPdf, APdfPathThatNamesTheWordFileItselfIsRefused) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "HopDong.docx", "the contract");
  std::filesystem::create_symlink(docs / "HopDong.docx", docs / "alias.pdf");
  std::filesystem::create_hard_link(docs / "HopDong.docx", docs / "hard.pdf");
  // The same path, a symbolic link and a hard link to the Word file are all refused. The message
  // repeats the PDF path as given, and the source keeps its contents.
  for (const std::string& pdf : {docs / "HopDong.docx", docs / "alias.pdf", docs / "hard.pdf"}) {
    auto converted = convert_docx_to_pdf(docs / "HopDong.docx", pdf);
    ASSERT_FALSE(converted.ok()) << pdf;
    EXPECT_EQ(converted.error(), "Tệp PDF không được trùng với tệp Word nguồn: " + pdf);
    EXPECT_EQ(tests::read_all(docs / "HopDong.docx"), "the contract");
  }
  EXPECT_FALSE(tests::exists(office.bin / "soffice.log")) << "the office program never ran";
}
