// The file-service commands through the command table: arguments in, envelopes out.
#include <gtest/gtest.h>

#include "../../integration/support/docx_fixture.h"
#include "../../integration/support/test_env.h"
#include "common/base64.h"
#include "dispatcher/commands.h"

namespace quenlar::dispatcher {
namespace {

using nlohmann::json;

std::string envelope(std::string_view name, const json& args) {
  auto reply = run_command(name, args, {});
  return reply ? reply->envelope() : "unhandled";
}

TEST(FileServiceCommands, SaveBundleFilesWritesBothElementFormsAndRepliesTheRecord) {
  tests::TempDir dir;
  const json args = {
      {"dirPath", dir.path()},
      {"folderName", "HoSo_1/2"},
      {"files", json::array({json::array({"a.txt", base64::encode("A")}),
                             {{"base64Data", base64::encode("B")}, {"fileName", "b.txt"}, {"x", 1}}})},
      {"alsoPdf", true},
      {"keepDocx", false}};
  const std::string out = dir / "HoSo_1_2";
  EXPECT_EQ(envelope("save_bundle_files", args), R"({"ok":true,"value":{"outputDir":")" + out +
                                                     R"(","docxPaths":[")" + out + R"(/a.txt",")" + out +
                                                     R"(/b.txt"],"pdfPaths":[],"pdfWarnings":[]}})");
  EXPECT_EQ(tests::read_all(out + "/b.txt"), "B");
}

TEST(FileServiceCommands, BodyErrorsAndRepliesPassThroughUnchanged) {
  tests::TempDir dir;
  EXPECT_EQ(envelope("read_image_as_data_url", {{"path", dir / "none.png"}}),
            R"({"ok":false,"error":"Không thể đọc tệp ảnh: No such file or directory"})");
  EXPECT_EQ(envelope("scan_docx_folder", {{"dirPath", dir / "none"}}),
            R"({"ok":false,"error":"Thư mục không tồn tại."})");
  tests::write_docx(dir / "a.docx", {"Bên A"});
  EXPECT_EQ(envelope("scan_docx_folder", {{"dirPath", dir.path()}}),
            R"({"ok":true,"value":[{"fileName":"a.docx","paragraphs":["Bên A"]}]})");
  EXPECT_EQ(envelope("save_binary_file", {{"path", dir / "x.docx"}, {"base64Data", "Zg=="}}),
            R"({"ok":true,"value":")" + dir / "x.docx" + R"("})");
}

}  // namespace
}  // namespace quenlar::dispatcher
