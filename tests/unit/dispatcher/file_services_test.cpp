// The file-service commands through the command table: arguments in, envelopes out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../../integration/support/docx_fixture.h"
#include "../../integration/support/test_env.h"
#include "../common/plain_user.h"
#include "common/base64.h"
#include "dispatcher/commands.h"

namespace quenlar::dispatcher {
namespace {

using nlohmann::json;

// Runs file-service commands through run_command and compares the whole envelope text, giving
// "unhandled" when no reply comes back. The tests build real files in temporary folders, a small
// docx through the fixture, and a locked folder written from as a plain user, so the envelopes
// carry real paths and the system's own error wording.
std::string envelope(std::string_view name, const json& args) {
  auto reply = run_command(name, args, {});
  return reply ? reply->envelope() : "unhandled";
}

TEST(FileServiceCommands, SaveBundleFilesWritesBothElementFormsAndRepliesTheRecord) {
  tests::TempDir dir;
  // One file uses the array form and the other the object form with an extra member; both are
  // saved and listed in the given order.
  const json args = {
      {"dirPath", dir.path()},
      {"folderName", "HoSo_1/2"},
      {"files", json::array({json::array({"a.txt", base64::encode("A")}),
                             {{"base64Data", base64::encode("B")}, {"fileName", "b.txt"}, {"x", 1}}})},
      {"alsoPdf", true},
      {"keepDocx", false}};
  // The slash in folderName becomes an underscore, so the bundle lands in HoSo_1_2 under dirPath.
  const std::string out = dir / "HoSo_1_2";
  EXPECT_EQ(envelope("save_bundle_files", args), R"({"ok":true,"value":{"outputDir":")" + out +
                                                     R"(","docxPaths":[")" + out + R"(/a.txt",")" + out +
                                                     R"(/b.txt"],"pdfPaths":[],"pdfWarnings":[]}})");
  EXPECT_EQ(tests::read_all(out + "/b.txt"), "B");
}

TEST(FileServiceCommands, BodyErrorsAndRepliesPassThroughUnchanged) {
  tests::TempDir dir;
  // Body errors keep their own text, a phrase followed by the system's reason in parentheses.
  EXPECT_EQ(envelope("read_image_as_data_url", {{"path", dir / "none.png"}}),
            R"x({"ok":false,"error":"Không thể đọc tệp ảnh: không tìm thấy tệp hoặc thư mục này )x"
            R"x((No such file or directory)"})x");
  EXPECT_EQ(envelope("scan_docx_folder", {{"dirPath", dir / "none"}}),
            R"({"ok":false,"error":"Thư mục không tồn tại."})");
  // The fixture writes a docx with one paragraph, which the scan returns under its file name.
  tests::write_docx(dir / "a.docx", {"Bên A"});
  EXPECT_EQ(envelope("scan_docx_folder", {{"dirPath", dir.path()}}),
            R"({"ok":true,"value":[{"fileName":"a.docx","paragraphs":["Bên A"]}]})");
  // A successful save answers with the full path it wrote.
  EXPECT_EQ(envelope("save_binary_file", {{"path", dir / "x.docx"}, {"base64Data", "Zg=="}}),
            R"({"ok":true,"value":")" + dir / "x.docx" + R"("})");
}

// What the clerk reads when the system refuses a save: the command's phrase, the cause in Vietnamese, and the
// system's own words for whoever helps.
TEST(FileServiceCommands, ASaveTheSystemRefusesSaysWhyInVietnamese) {
  tests::TempDir dir{tests::plain_user_base()};
  const std::string locked = dir / "locked";
  // locked is created and then given mode 0555, so it can be read and entered but not written.
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  // The saves run through as_plain_user because a root process would be let through the 0555 mode.
  const std::string found = tests::as_plain_user(dir.path(), [&] {
    // A file placed straight in locked fails at the save; one in a missing subfolder fails
    // earlier, when the target folder is created, with its own phrase.
    return envelope("save_binary_file", {{"path", locked + "/Hợp đồng.docx"}, {"base64Data", "Zg=="}}) +
           "\n" +
           envelope("save_binary_file", {{"path", locked + "/mới/Hợp đồng.docx"}, {"base64Data", "Zg=="}});
  });
  EXPECT_EQ(
      found,
      R"x({"ok":false,"error":"Không thể lưu tệp: không có quyền ghi vào thư mục này (Permission denied)"})x"
      "\n"
      R"x({"ok":false,"error":"Không tạo được thư mục đích: không có quyền ghi vào thư mục này )x"
      R"x((Permission denied)"})x");
}

}  // namespace
}  // namespace quenlar::dispatcher
