/*
 * Checks percent-encoded file URIs and how open_path_in_explorer picks a program to show a path.
 * Each explorer test puts only recording gio and gdbus programs on PATH, calls
 * open_path_in_explorer, then reads the argument logs they leave to see which program ran and with
 * what. A folder or missing path goes to gio open, an existing file goes to a gdbus ShowItems
 * call, and when gdbus exits with an error, gio opens the file's folder.
 */
#include "output_files/desktop.h"

#include <gtest/gtest.h>

#include "../../integration/support/test_env.h"

using namespace quenlar;
using namespace quenlar::output_files;

TEST(FileUri, PercentEncodesEverythingButUnreservedCharactersAndSlashes) {
  // Each byte of a multi-byte UTF-8 letter becomes its own %XX, and quotes and the percent sign
  // are encoded too.
  EXPECT_EQ(file_uri("/tmp/Hồ sơ/a'b\"c%.docx"), "file:///tmp/H%E1%BB%93%20s%C6%A1/a%27b%22c%25.docx");
  EXPECT_EQ(file_uri("/x/-y_z~.1"), "file:///x/-y_z~.1");
}

namespace {

// A test PATH with `gio` and `gdbus` stand-ins that record their arguments; `gdbus` ends with `gdbus_exit`.
struct FakeDesktop {
  tests::TempDir dir;
  std::unique_ptr<tests::EnvGuard> path;
  explicit FakeDesktop(int gdbus_exit) {
    tests::write_program(dir.path(), "gio", tests::recording_body(dir / "gio.log"));
    tests::write_program(dir.path(), "gdbus",
                         tests::recording_body(dir / "gdbus.log") + "exit " + std::to_string(gdbus_exit) + "\n");
    // While the guard lives, PATH holds only this folder, so nothing but these two programs can be
    // found.
    path = std::make_unique<tests::EnvGuard>("PATH", dir.path());
  }
};

}  // namespace

TEST(OpenPathInExplorer, AFolderOrAMissingPathIsOpenedAsItIs) {
  FakeDesktop desktop(0);
  tests::TempDir target;
  ASSERT_TRUE(open_path_in_explorer(target / "").ok());
  EXPECT_EQ(tests::wait_for_record(desktop.dir / "gio.log"), "open\n" + file_uri(target / "") + "\n--end--\n");
  EXPECT_FALSE(tests::exists(desktop.dir / "gdbus.log"));

  // Removing the log lets the next wait see only the second call's record.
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
  EXPECT_EQ(tests::read_all(desktop.dir / "gdbus.log"),
            "call\n--session\n--dest\norg.freedesktop.FileManager1\n--object-path\n/org/freedesktop/FileManager1\n"
            "--method\norg.freedesktop.FileManager1.ShowItems\n['" +
                file_uri(target / "Hợp đồng 1.docx") + "']\n\n--end--\n");
  EXPECT_FALSE(tests::exists(desktop.dir / "gio.log"));
}

TEST(OpenPathInExplorer, WithoutAFileManagerServiceTheFilesFolderIsOpened) {
  FakeDesktop desktop(1);
  tests::TempDir target;
  tests::write_all(target / "a.pdf", "x");
  ASSERT_TRUE(open_path_in_explorer(target / "a.pdf").ok());
  // gdbus exits with 1 here, so gio opens the file's parent folder rather than the file.
  EXPECT_EQ(tests::wait_for_record(desktop.dir / "gio.log"), "open\n" + file_uri(target.path()) + "\n--end--\n");
}

TEST(OpenPathInExplorer, FailsWhenNothingCanBeStarted) {
  tests::TempDir empty;
  tests::EnvGuard path("PATH", empty.path());
  auto opened = open_path_in_explorer(empty.path());
  ASSERT_FALSE(opened.ok());
  // With no program found, the system's reason follows the fixed prefix.
  EXPECT_EQ(opened.error(), "Không thể mở thư mục: No such file or directory");
}
