// The file services with the real office program and a real print queue.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/base64.h"
#include "common/process.h"
#include "office/conversion.h"
#include "output_files/output_files.h"
#include "printing/printing.h"
#include "support/docx_fixture.h"
#include "support/private_home.h"
#include "support/test_env.h"

using namespace quenlar;
namespace fsys = std::filesystem;

namespace {

// Runs pdftotext with layout kept and output to standard output ("-"). Any failed run or non-zero
// exit gives an empty string, so a text check on a bad PDF fails its expectation instead of
// throwing.
std::string pdf_text(const std::string& pdf) {
  auto ran = process::run({"pdftotext", "-layout", pdf, "-"});
  return ran.ok() && ran->exit_code == 0 ? ran->out : "";
}

// Every entry is written to the same scratch path, made.docx, and read back before the next write
// overwrites it. Only the base64 of the bytes is kept, paired with the name the service is given.
std::vector<BundleFileInput> docx_files(std::initializer_list<std::pair<std::string, std::string>> named,
                                        const tests::TempDir& scratch) {
  std::vector<BundleFileInput> files;
  for (const auto& [name, text] : named) {
    const std::string path = scratch / "made.docx";
    tests::write_docx(path, {text});
    files.push_back({name, base64::encode(tests::read_all(path))});
  }
  return files;
}

// TMPDIR points into a per-test folder, so the job's scripts folder is made under `tmp`, where the
// first test can check that nothing is left in it.
class FileServices : public ::testing::Test {
 protected:
  tests::TempDir tmp;
  tests::EnvGuard tmpdir{"TMPDIR", tmp.path()};
};

}  // namespace

// The set name holds a slash. The expected paths show it becoming an underscore in the subfolder
// name: "HoSo_12/2024" gives out/HoSo_12_2024.
TEST_F(FileServices, ASetBecomesPdfFilesWhoseTextReadsBack) {
  tests::TempDir out, scratch;
  auto files = docx_files({{"01_Hop_dong_12.docx", "Hợp đồng số 12/2024/HĐ-KT"},
                           {"02_Bien_ban_nghiem_thu_12.docx", "Biên bản nghiệm thu khối lượng"}},
                          scratch);
  auto result = output_files::save_bundle_files(out.path(), std::string("HoSo_12/2024"), files, true, false,
                                                office::convert_with_word);
  ASSERT_TRUE(result.ok()) << result.error();
  // The streamed warning is evaluated only when the expectation fails, that is when the list is
  // not empty, so index 0 is in range.
  EXPECT_TRUE(result->pdfWarnings.empty()) << result->pdfWarnings[0];
  const std::string set = out / "HoSo_12_2024";
  ASSERT_EQ(result->pdfPaths,
            (std::vector<std::string>{set + "/01_Hop_dong_12.pdf", set + "/02_Bien_ban_nghiem_thu_12.pdf"}));
  EXPECT_TRUE(result->docxPaths.empty());
  EXPECT_FALSE(tests::exists(set + "/01_Hop_dong_12.docx"));
  EXPECT_NE(pdf_text(result->pdfPaths[0]).find("Hợp đồng số 12/2024/HĐ-KT"), std::string::npos);
  EXPECT_NE(pdf_text(result->pdfPaths[1]).find("Biên bản nghiệm thu khối lượng"), std::string::npos);
  // Nothing of the job stays behind.
  const std::string scripts =
      tmp / ("quenlar-studio-" + std::to_string(::geteuid()) + "/QuenlarStudioScripts");
  // fsys::is_empty throws if the folder is missing, so the folder must exist as well as be empty.
  // Its name carries the effective user id, for example quenlar-studio-1000/QuenlarStudioScripts.
  EXPECT_TRUE(fsys::is_empty(scripts));
}

// The broken file goes in at index 1, so the good files sit before and after it and the warning
// must name only 02.docx. rfind(prefix, 0) == 0 checks that the warning starts with "02.docx: ".
TEST_F(FileServices, ABrokenFileIsTheWarningAndThePdfsOfTheOthersAreListed) {
  tests::TempDir out, scratch;
  auto files = docx_files({{"01.docx", "Tài liệu một"}, {"03.docx", "Tài liệu ba"}}, scratch);
  files.insert(files.begin() + 1, {"02.docx", base64::encode("plain text, not a Word file")});
  // With no set name, the files land directly in `out`, with no subfolder.
  auto result = output_files::save_bundle_files(out.path(), std::nullopt, files, true, false,
                                                office::convert_with_word);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result->pdfWarnings.size(), 1u);
  EXPECT_EQ(result->pdfWarnings[0].rfind("02.docx: ", 0), 0u) << result->pdfWarnings[0];
  EXPECT_EQ(result->pdfWarnings[0].find("01.docx"), std::string::npos);
  // What is on disk is reported: the two PDFs that were made, and only the Word file without its PDF stays.
  EXPECT_EQ(result->pdfPaths, (std::vector<std::string>{out / "01.pdf", out / "03.pdf"}));
  EXPECT_EQ(result->docxPaths, std::vector<std::string>{out / "02.docx"});
  EXPECT_FALSE(tests::exists(out / "01.docx"));
  EXPECT_TRUE(tests::exists(out / "02.docx"));
  EXPECT_FALSE(tests::exists(out / "03.docx"));
  EXPECT_NE(pdf_text(out / "03.pdf").find("Tài liệu ba"), std::string::npos);
  EXPECT_FALSE(tests::exists(out / "02.pdf"));
}

TEST_F(FileServices, PrintingReachesARealCupsQueueAsPdfWithTheCopies) {
  // QUENLAR_CUPS_TEST_DIR comes from the build. Its status file must start with "ready" for a
  // private scheduler to be there; otherwise the test is skipped rather than failed.
  const std::string cups = QUENLAR_CUPS_TEST_DIR;
  const std::string status = tests::read_all(cups + "/status");
  if (status.rfind("ready", 0) != 0) GTEST_SKIP() << "no private CUPS scheduler: " << status;
  // Pointing CUPS_SERVER at the private socket makes both the printer listing and the print job
  // talk to that scheduler only.
  tests::EnvGuard server("CUPS_SERVER", cups + "/cups.sock");

  auto printers = printing::list_windows_printers();
  ASSERT_TRUE(printers.ok()) << printers.error();
  ASSERT_EQ(printers->size(), 1u);
  EXPECT_EQ(printing::to_json(*printers).dump(),
            "[{\"name\":\"QuenlarTest\",\"isDefault\":true,\"status\":\"Sẵn sàng\"}]");

  tests::TempDir scratch;
  tests::write_docx(scratch / "in.docx", {"Phiếu trình yêu cầu thanh toán"});
  // Earlier runs' .prn and .copies files are removed first, so the polling below sees only this
  // job.
  for (const auto& entry : fsys::directory_iterator(cups + "/out")) fsys::remove(entry.path());
  auto printed = printing::print_docx_with_word(base64::encode(tests::read_all(scratch / "in.docx")),
                                                "08_Phieu_trinh.docx", std::string(" QuenlarTest "), 2);
  ASSERT_TRUE(printed.ok()) << printed.error();
  EXPECT_EQ(*printed, "Đã gửi lệnh in (2 bản) thành công.");

  std::string job, copies;
  // Polls at most 1500 × 20 ms, about 30 s, and stops once the .copies file has content. The .prn
  // path may be found on an earlier pass than the copies file.
  for (int i = 0; i < 1500 && copies.empty(); ++i) {
    for (const auto& entry : fsys::directory_iterator(cups + "/out")) {
      if (entry.path().extension() == ".prn") job = entry.path();
      if (entry.path().extension() == ".copies") copies = tests::read_all(entry.path());
    }
    if (copies.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(job.empty()) << "the queue received no job";
  EXPECT_EQ(tests::read_all(job).substr(0, 5), "%PDF-");
  EXPECT_EQ(copies, "2\n");
  EXPECT_NE(pdf_text(job).find("Phiếu trình yêu cầu thanh toán"), std::string::npos);
}
