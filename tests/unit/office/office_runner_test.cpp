/*
 * Tests run_office_conversion, failure_text and office_environment against FakeOffice's recording
 * soffice. Each test checks the PDFs written, the error text and, where needed, the recorded
 * arguments and preload value. Several also require that the private scripts folder is left empty
 * afterwards, so a job's folder goes with it whether it succeeds, fails or times out.
 */
#include "office/office_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "common/file_uri.h"
#include "fake_office.h"
#include "office/office_profile.h"

using namespace quenlar;
using namespace quenlar::office;
namespace fsys = std::filesystem;

namespace {

// Splits on '\n' without keeping a trailing empty piece. "a\nb\n" gives "a" and "b", and an empty
// text gives nothing.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

bool scripts_folder_is_empty(const tests::FakeOffice& office) {
  const std::string dir = office.scratch("QuenlarStudioScripts");
  // A missing folder counts as not empty, so a run that never made the folder fails this check.
  return fsys::is_directory(dir) && fsys::is_empty(dir);
}

}  // namespace

TEST(OfficeRunner, ConvertsEveryDocumentInOneRunWithAPrivateProfile) {
  tests::FakeOffice office;
  tests::TempDir docs;
  fsys::create_directories(docs / "a");
  fsys::create_directories(docs / "-b");
  tests::write_all(docs / "a/Hợp đồng.docx", "first");
  tests::write_all(docs / "-b/Hợp đồng.docx", "second");
  auto converted = run_office_conversion(
      {{docs / "a/Hợp đồng.docx", docs / "a/Hợp đồng.pdf"}, {docs / "-b/Hợp đồng.docx", docs / "out/x.pdf"}});
  // Folders for PDFs are not created here. The first document still converts, and the error names
  // only the Word file, not its folder.
  ASSERT_FALSE(converted.ok()) << "the folder of the second PDF does not exist";
  EXPECT_EQ(converted.error(), "Hợp đồng.docx: thư mục không tồn tại (No such file or directory)");
  EXPECT_EQ(tests::read_all(docs / "a/Hợp đồng.pdf"), "PDF:first");

  fsys::create_directories(docs / "out");
  fsys::remove(office.bin / "soffice.log");
  ASSERT_TRUE(run_office_conversion({{docs / "a/Hợp đồng.docx", docs / "a/Hợp đồng.pdf"},
                                     {docs / "-b/Hợp đồng.docx", docs / "out/x.pdf"}})
                  .ok());
  EXPECT_EQ(tests::read_all(docs / "a/Hợp đồng.pdf"), "PDF:first");
  EXPECT_EQ(tests::read_all(docs / "out/x.pdf"), "PDF:second");

  // One run; numbered copies, so equal names stay apart and no name from outside can read as an option.
  const auto args = lines_of(tests::read_all(office.bin / "soffice.log"));
  // The first argument sets the profile to a fresh word_job_ folder under the private scripts
  // area. Eight fixed options and "--outdir" follow, then both documents in a single run.
  ASSERT_EQ(args.size(), 14u);
  const std::string scripts = office.scratch("QuenlarStudioScripts");
  EXPECT_EQ(args[0].rfind("-env:UserInstallation=" + file_uri(scripts + "/word_job_"), 0), 0u) << args[0];
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.begin() + 9),
            (std::vector<std::string>{"--headless", "--norestore", "--nolockcheck", "--nodefault", "--nologo",
                                      "--infilter=MS Word 2007 XML", "--convert-to", "pdf"}));
  EXPECT_EQ(args[9], "--outdir");
  // The job folder is the output folder's parent. The inputs are numbered copies in its "in"
  // folder, so "-b/Hợp đồng.docx" never reaches the command line.
  const std::string job = args[10].substr(0, args[10].rfind('/'));
  EXPECT_EQ(args[11], job + "/in/1.docx");
  EXPECT_EQ(args[12], job + "/in/2.docx");
  EXPECT_EQ(args[13], "--end--");
  EXPECT_TRUE(scripts_folder_is_empty(office)) << "the job folder goes with the job";
}

TEST(OfficeRunner, TheOneShotRunGetsTheOfficeEnvironment) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "text");
  ASSERT_TRUE(run_office_conversion({{docs / "a.docx", docs / "a.pdf"}}).ok());
  const auto environment = office_environment();
  const char* inherited = std::getenv("LD_PRELOAD");
  // The first entry of office_environment is taken as the LD_PRELOAD the program sees. With no
  // entries, the inherited value or "unset" passes through.
  const std::string expected = !environment.empty() ? environment.front().second
                               : inherited          ? inherited
                                                    : "unset";
  EXPECT_EQ(tests::read_all(office.bin / "soffice.preload"), expected);
}

TEST(OfficeRunner, ADocumentThatFailsIsNamedAndTheOthersStillConvert) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "1.docx", "one");
  tests::write_all(docs / "2.docx", "BROKEN");
  tests::write_all(docs / "4.docx", "four");
  auto converted = run_office_conversion({{docs / "1.docx", docs / "1.pdf"},
                                          {docs / "2.docx", docs / "2.pdf"},
                                          {docs / "3.docx", docs / "3.pdf"},
                                          {docs / "4.docx", docs / "4.pdf"}});
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error(),
            "2.docx: Error: source file could not be loaded\n3.docx: không tìm thấy tệp hoặc thư mục này (No "
            "such file or directory)");
  EXPECT_TRUE(tests::exists(docs / "1.pdf"));
  EXPECT_FALSE(tests::exists(docs / "2.pdf"));
  EXPECT_TRUE(tests::exists(docs / "4.pdf"));
  EXPECT_TRUE(scripts_folder_is_empty(office));
}

TEST(OfficeRunner, ARunThatEndsBadlyReportsWhatItSaidOrTheFixedText) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "a");
  {
    // Every PDF written, but the run did not end well.
    tests::EnvGuard exit_code("FAKE_OFFICE_EXIT", "1");
    auto converted = run_office_conversion({{docs / "a.docx", docs / "a.pdf"}});
    ASSERT_FALSE(converted.ok());
    // Every PDF was written, yet a non-zero exit still fails the run, using the fixed text and the
    // exit status.
    EXPECT_EQ(converted.error(), "Microsoft Word gặp lỗi trong quá trình xử lý tệp. (mã thoát 1)");
  }
  // A Vietnamese sentence first, then the program's own words and its exit status.
  const std::string_view lead = "Không gửi được tài liệu tới máy in.";
  process::Outcome said;
  said.exit_code = 1;
  EXPECT_EQ(failure_text(said, lead), "Không gửi được tài liệu tới máy in. (mã thoát 1)");
  EXPECT_EQ(failure_text(said, {}), "Microsoft Word gặp lỗi trong quá trình xử lý tệp. (mã thoát 1)");
  said.out = " \nconvert …\n";
  // The error text is empty, so the output is used, trimmed of surrounding whitespace and
  // newlines. With no lead and no output, the fixed text stands in.
  EXPECT_EQ(failure_text(said, {}), "convert … (mã thoát 1)");
  said.err = "\tlp: Error - No default destination.\n";
  // Error output takes the place of standard output and follows the lead after one space.
  EXPECT_EQ(failure_text(said, lead),
            "Không gửi được tài liệu tới máy in. lp: Error - No default destination. (mã thoát 1)");
  said.exit_code = -1;
  // An exit code of -1 is reported as a stop by a signal. A zero exit adds no suffix at all.
  EXPECT_EQ(failure_text(said, {}), "lp: Error - No default destination. (bị dừng bởi một tín hiệu)");
  said.exit_code = 0;
  EXPECT_EQ(failure_text(said, lead),
            "Không gửi được tài liệu tới máy in. lp: Error - No default destination.");
}

TEST(OfficeRunner, ARunPastTheTimeLimitIsEndedAndReported) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "SLEEP");
  const auto started = std::chrono::steady_clock::now();
  auto converted = run_office_conversion({{docs / "a.docx", docs / "a.pdf"}},
                                         {.time_limit = std::chrono::milliseconds(300)});
  ASSERT_FALSE(converted.ok());
  // The 300 ms limit is shown in whole seconds, so it reads as 0.
  EXPECT_EQ(converted.error(), "LibreOffice không chuyển xong sang PDF trong 0 giây nên đã bị dừng.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_TRUE(scripts_folder_is_empty(office));
}

TEST(OfficeRunner, WithoutAnOfficeProgramTheFamiliarTextIsGiven) {
  tests::FakeOffice office(false);
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "a");
  auto converted = run_office_conversion({{docs / "a.docx", docs / "a.pdf"}});
  ASSERT_FALSE(converted.ok());
  // The familiar start, then what is missing and which package brings it.
  EXPECT_EQ(converted.error().rfind("Khong mo duoc Microsoft Word: ", 0), 0u) << converted.error();
  EXPECT_NE(converted.error().find("libreoffice-writer-nogui"), std::string::npos) << converted.error();
  EXPECT_FALSE(tests::exists(docs / "a.pdf"));
}

TEST(OfficeRunner, AWordFileThatIsNoRegularFileFailsAtOnceAndIsNamed) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "b.docx", "b");
  // A pipe would block on open until a writer appears, and /dev/zero never ends. Both are refused
  // before conversion, and the regular file beside them still converts.
  ASSERT_EQ(::mkfifo((docs / "pipe.docx").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", docs / "zero.docx");
  auto converted = run_office_conversion({{docs / "pipe.docx", docs / "pipe.pdf"},
                                          {docs / "zero.docx", docs / "zero.pdf"},
                                          {docs / "b.docx", docs / "b.pdf"}});
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error(),
            "pipe.docx: đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)\nzero.docx: "
            "đây không phải là tệp thông thường (là thư mục, thiết bị hoặc ống dẫn)");
  EXPECT_EQ(tests::read_all(docs / "b.pdf"), "PDF:b") << "the other documents still convert";
}

TEST(OfficeRunner, AFailedDocumentKeepsTheProgramsExitStatusAndWords) {
  tests::FakeOffice office;
  tests::TempDir docs;
  tests::write_all(docs / "a.docx", "BROKEN");
  tests::EnvGuard exit_code("FAKE_OFFICE_EXIT", "81");
  auto converted = run_office_conversion({{docs / "a.docx", docs / "a.pdf"}});
  ASSERT_FALSE(converted.ok());
  // The document's own error line comes first. The run's failure follows with the program's words
  // and exit status 81.
  EXPECT_EQ(
      converted.error(),
      "a.docx: Error: source file could not be loaded\nError: source file could not be loaded (mã thoát 81)");
}
