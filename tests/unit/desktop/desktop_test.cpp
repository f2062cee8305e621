/*
 * Tests open_path_in_explorer and open_docx_in_word using fake gio and gdbus programs that are the
 * only programs on PATH. Each fake logs its arguments one per line, then "--end--". A folder or a
 * missing path is opened with "gio open". An existing file is shown through a gdbus call to
 * FileManager1.ShowItems, and when that call fails, gio opens the file's folder instead. Word
 * documents are written as a preview copy in the scratch folder and then opened with gio.
 */
#include "desktop/desktop.h"

#include <gtest/gtest.h>

#include "../office/fake_office.h"
#include "common/base64.h"
#include "common/file_uri.h"

using namespace quenlar;
using namespace quenlar::desktop;
namespace fsys = std::filesystem;

namespace {

// A test PATH with `gio` and `gdbus` stand-ins that record their arguments; `gdbus` ends with `gdbus_exit`.
struct FakeDesktop {
  // dir is declared before path, so path is destroyed first, before the folder is removed.
  tests::TempDir dir;
  std::unique_ptr<tests::EnvGuard> path;
  explicit FakeDesktop(int gdbus_exit) {
    tests::write_program(dir.path(), "gio", tests::recording_body(dir / "gio.log"));
    tests::write_program(
        dir.path(), "gdbus",
        tests::recording_body(dir / "gdbus.log") + "exit " + std::to_string(gdbus_exit) + "\n");
    // PATH holds only dir, so only the fakes can be found.
    path = std::make_unique<tests::EnvGuard>("PATH", dir.path());
  }
};

}  // namespace

TEST(OpenPathInExplorer, AFolderOrAMissingPathIsOpenedAsItIs) {
  FakeDesktop desktop(0);
  tests::TempDir target;
  // target / "" ends with a slash and names the folder itself.
  ASSERT_TRUE(open_path_in_explorer(target / "").ok());
  EXPECT_EQ(tests::wait_for_record(desktop.dir / "gio.log"),
            "open\n" + file_uri(target / "") + "\n--end--\n");
  EXPECT_FALSE(tests::exists(desktop.dir / "gdbus.log"));

  // The old log is removed so that the next wait sees only the second call.
  std::filesystem::remove(desktop.dir / "gio.log");
  ASSERT_TRUE(open_path_in_explorer(target / "not there yet").ok());
  EXPECT_EQ(tests::wait_for_record(desktop.dir / "gio.log"),
            "open\n" + file_uri(target / "not there yet") + "\n--end--\n");
}

TEST(OpenPathInExplorer, AFileIsSelectedThroughTheFileManager) {
  FakeDesktop desktop(0);
  tests::TempDir target;
  tests::write_all(target / "Hợp đồng 1.docx", "x");
  ASSERT_TRUE(open_path_in_explorer(target / "Hợp đồng 1.docx").ok());
  // The gdbus log is read without waiting, because its exit code decides whether gio is tried
  // next.
  EXPECT_EQ(
      tests::read_all(desktop.dir / "gdbus.log"),
      "call\n--session\n--dest\norg.freedesktop.FileManager1\n--object-path\n/org/freedesktop/FileManager1\n"
      "--method\norg.freedesktop.FileManager1.ShowItems\n['" +
          file_uri(target / "Hợp đồng 1.docx") + "']\n\n--end--\n");
  EXPECT_FALSE(tests::exists(desktop.dir / "gio.log"));
}

TEST(OpenPathInExplorer, WithoutAFileManagerServiceTheFilesFolderIsOpened) {
  // gdbus exits with 1, so the file's folder is opened with gio instead.
  FakeDesktop desktop(1);
  tests::TempDir target;
  tests::write_all(target / "a.pdf", "x");
  ASSERT_TRUE(open_path_in_explorer(target / "a.pdf").ok());
  EXPECT_EQ(tests::wait_for_record(desktop.dir / "gio.log"),
            "open\n" + file_uri(target.path()) + "\n--end--\n");
}

TEST(OpenPathInExplorer, FailsWhenNothingCanBeStarted) {
  tests::TempDir empty;
  tests::EnvGuard path("PATH", empty.path());
  auto opened = open_path_in_explorer(empty.path());
  ASSERT_FALSE(opened.ok());
  // With no gio on PATH, the error is the Vietnamese prefix followed by the system text.
  EXPECT_EQ(opened.error(), "Không thể mở thư mục: No such file or directory");
}

TEST(OpenDocxInWord, WritesAPreviewCopyAndOpensItWithTheDefaultProgram) {
  tests::FakeOffice office;
  // Base64 wrapped in white space is accepted. The name "../Hợp đồng?.docx" becomes "_Hợp
  // đồng_.docx" in the preview folder.
  auto opened = open_docx_in_word(" " + base64::encode("PK") + "\n", "../Hợp đồng?.docx");
  ASSERT_TRUE(opened.ok()) << opened.error();
  const std::string copy = office.scratch("QuenlarStudioPreview/_Hợp đồng_.docx");
  EXPECT_EQ(*opened, copy);
  EXPECT_EQ(tests::read_all(copy), "PK");
  EXPECT_EQ(tests::wait_for_record(office.bin / "gio.log"), "open\n" + file_uri(copy) + "\n--end--\n");
}

TEST(OpenDocxInWord, FailuresKeepTheirOwnTexts) {
  tests::FakeOffice office;
  // A space inside the text fails strict decoding, and the decoder's reason follows the prefix.
  auto bad = open_docx_in_word("Zm9v YmFy", "a.docx");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("Dữ liệu tệp Word không hợp lệ: ", 0), 0u);

  // With gio gone, the copy is still written before the open attempt fails.
  fsys::remove(office.bin / "gio");
  auto no_gio = open_docx_in_word(base64::encode("PK"), "a.docx");
  ASSERT_FALSE(no_gio.ok());
  EXPECT_EQ(no_gio.error(), "Không thể mở Microsoft Word: No such file or directory");
  EXPECT_TRUE(tests::exists(office.scratch("QuenlarStudioPreview/a.docx"))) << "the copy stays";
}
