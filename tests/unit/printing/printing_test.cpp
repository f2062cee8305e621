/*
 * Tests the printing module: parsing lpstat output, listing printers through a shell script named
 * lpstat placed on PATH, keeping the copy count in range, building lp's argument list, and the
 * whole print_docx_with_word path. That path decodes Base64 document bytes, copies them into a
 * private scratch folder, has the office program convert them to PDF, and hands the PDF to lp.
 * tests::FakeOffice supplies the scratch folder and the office and lp programs, and lp's arguments
 * are read back from lp.log. Each failure test checks which step stopped the run and the text it
 * gives.
 */
#include "printing/printing.h"

#include <gtest/gtest.h>

#include "../office/fake_office.h"
#include "common/base64.h"

using namespace quenlar;
using namespace quenlar::printing;

TEST(Lpstat, ParsesNamesTheDefaultAndTheState) {
  const std::string output =
      "printer HP_Lau_2 is idle.  enabled since Sun Dec 13 08:11:39 2026\n"
      "printer Canon now printing Canon-12.  enabled since Sun Dec 13 08:11:39 2026\n"
      "printer Offline_Q disabled since Sun Dec 13 08:11:39 2026 -\n"
      "\tPaused\n"
      "printer Ke_toan is idle.  enabled since Sun Dec 13 08:11:39 2026\n"
      "\tprinter is not really here\n"
      "system default destination: Canon\n";
  // Lines that start with "printer " become records in input order, and indented lines are
  // skipped. "disabled" gives the offline status text while "idle" and "now printing" give the
  // ready one, and isDefault comes from the "system default destination:" line.
  const auto printers = parse_lpstat(output);
  ASSERT_EQ(printers.size(), 4u);
  EXPECT_EQ(to_json(printers).dump(),
            "[{\"name\":\"HP_Lau_2\",\"isDefault\":false,\"status\":\"Sẵn sàng\"},"
            "{\"name\":\"Canon\",\"isDefault\":true,\"status\":\"Sẵn sàng\"},"
            "{\"name\":\"Offline_Q\",\"isDefault\":false,\"status\":\"Ngoại tuyến\"},"
            "{\"name\":\"Ke_toan\",\"isDefault\":false,\"status\":\"Sẵn sàng\"}]");
}

TEST(Lpstat, DefaultInstancesAndNoDefault) {
  // The default name is cut at '/' before it is matched, so "Canon/duplex" marks Canon; CRLF line
  // ends parse the same as LF.
  const auto with_instance =
      parse_lpstat("printer Canon is idle.  enabled since x\r\nsystem default destination: Canon/duplex\r\n");
  ASSERT_EQ(with_instance.size(), 1u);
  EXPECT_TRUE(with_instance[0].isDefault);
  EXPECT_EQ(with_instance[0].name, "Canon");
  const auto none = parse_lpstat("printer Canon is idle.  enabled since x\nno system default destination\n");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none[0].isDefault);
  // Empty output gives an empty list, not an error.
  EXPECT_TRUE(parse_lpstat("").empty());
}

namespace {

// `lpstat` stand-in: prints `out` to standard output, `err` to standard error, ends with `code`.
struct FakeLpstat {
  tests::TempDir bin;
  std::unique_ptr<tests::EnvGuard> path;
  // The out and err texts sit inside single quotes in the script, so they must not contain one.
  // The script exits with 9 unless LC_ALL is C, and PATH is set only after the program is written
  // and is restored before the temporary directory is removed.
  FakeLpstat(const std::string& out, const std::string& err, int code) {
    tests::write_program(bin.path(), "lpstat",
                         tests::recording_body(bin / "args") + "printf '%s' '" + out + "'\nprintf '%s' '" +
                             err + "' >&2\n[ \"$LC_ALL\" = C ] || exit 9\nexit " + std::to_string(code) +
                             "\n");
    path = std::make_unique<tests::EnvGuard>("PATH", bin.path());
  }
};

}  // namespace

TEST(ListWindowsPrinters, AsksCupsInTheCLocale) {
  FakeLpstat lpstat("printer PDF is idle.  enabled since x\nsystem default destination: PDF\n", "", 0);
  auto printers = list_windows_printers();
  ASSERT_TRUE(printers.ok()) << printers.error();
  ASSERT_EQ(printers->size(), 1u);
  EXPECT_TRUE((*printers)[0].isDefault);
  // lpstat must be called with exactly -p and -d, in that order.
  EXPECT_EQ(tests::read_all(lpstat.bin / "args"), "-p\n-d\n--end--\n");
}

TEST(ListWindowsPrinters, NoPrinterIsAnEmptyListButNoCupsIsAFailure) {
  {
    // This exit code with "No destinations added." stands for a CUPS with no printers, and it is
    // reported as an empty list.
    FakeLpstat lpstat("no system default destination\n", "lpstat: No destinations added.\n", 1);
    auto printers = list_windows_printers();
    ASSERT_TRUE(printers.ok()) << printers.error();
    EXPECT_TRUE(printers->empty());
  }
  {
    // Any other failure keeps lpstat's standard error, without its final newline, after the fixed
    // prefix.
    FakeLpstat lpstat("no system default destination\n", "lpstat: Scheduler is not running.\n", 1);
    auto printers = list_windows_printers();
    ASSERT_FALSE(printers.ok());
    EXPECT_EQ(printers.error(), "Không thể đọc danh sách máy in Windows: lpstat: Scheduler is not running.");
  }
  {
    tests::TempDir empty;
    tests::EnvGuard path("PATH", empty.path());
    auto printers = list_windows_printers();
    ASSERT_FALSE(printers.ok());
    EXPECT_EQ(printers.error(), "Không thể đọc danh sách máy in Windows: No such file or directory");
  }
}

TEST(PrintDocxWithWord, CopiesAreBroughtIntoOneToFifty) {
  // A missing count and 0 both become 1, and anything above 50 becomes 50. 4294967295, the largest
  // std::uint32_t, shows that no overflow happens on the way down to 50.
  const std::pair<std::optional<std::uint32_t>, std::uint32_t> cases[] = {
      {std::nullopt, 1}, {0, 1},           {1, 1}, {7, 7}, {49, 49}, {50, 50}, {51, 50},
      {4000000000u, 50}, {4294967295u, 50}};
  for (const auto& [in, out] : cases) EXPECT_EQ(clamp_copies(in), out);
}

TEST(PrintDocxWithWord, ConvertsThenHandsThePdfToLpWithTheCopiesUsed) {
  const std::pair<std::optional<std::uint32_t>, std::string> cases[] = {
      {std::nullopt, "1"}, {0, "1"}, {7, "7"}, {51, "50"}, {4000000000u, "50"}};
  for (const auto& [copies, used] : cases) {
    tests::FakeOffice office;
    // The file name "In/Bộ 1.docx" is stored as "In_Bộ 1.docx", so a '/' cannot lead out of the
    // scratch folder. The printer name "  HP Lầu 2 " reaches lp trimmed to "HP Lầu 2".
    auto printed =
        print_docx_with_word(base64::encode("doc"), "In/Bộ 1.docx", std::string("  HP Lầu 2 "), copies);
    ASSERT_TRUE(printed.ok()) << printed.error();
    EXPECT_EQ(*printed, "Đã gửi lệnh in (" + used + " bản) thành công.");
    const std::string copy = office.scratch("QuenlarStudioPrint/In_Bộ 1.docx");
    EXPECT_EQ(tests::read_all(copy), "doc");
    EXPECT_EQ(tests::read_all(office.scratch("QuenlarStudioPrint/In_Bộ 1.pdf")), "PDF:doc");
    // lp is called with -d and the printer, -n and the clamped count, then "--" and the PDF path.
    // The success text reports that same clamped count, so for an input of 51 both the text and
    // the -n argument say 50.
    EXPECT_EQ(tests::read_all(office.bin / "lp.log"), "-d\nHP Lầu 2\n-n\n" + used + "\n--\n" +
                                                          office.scratch("QuenlarStudioPrint/In_Bộ 1.pdf") +
                                                          "\n--end--\n");
  }
}

TEST(PrintDocxWithWord, WithoutAPrinterNameTheDefaultDestinationIsUsed) {
  // A missing name or one made only of blanks leaves out -d, so lp uses its default destination.
  EXPECT_EQ(lp_arguments(std::nullopt, 1, "/p.pdf"),
            (std::vector<std::string>{"lp", "-n", "1", "--", "/p.pdf"}));
  EXPECT_EQ(lp_arguments(std::string(" \t"), 2, "/p.pdf"),
            (std::vector<std::string>{"lp", "-n", "2", "--", "/p.pdf"}));
  // A name that begins with '-' is still passed as the value of -d, and "--" keeps the PDF path
  // from being read as an option.
  EXPECT_EQ(lp_arguments(std::string("-x"), 3, "/p.pdf"),
            (std::vector<std::string>{"lp", "-d", "-x", "-n", "3", "--", "/p.pdf"}));
}

TEST(PrintDocxWithWord, FailuresKeepTheirOwnTexts) {
  {
    tests::FakeOffice office(true, 1);
    auto printed = print_docx_with_word(base64::encode("doc"), "a.docx", std::string("Nope"), 1);
    ASSERT_FALSE(printed.ok());
    // The lp failure text carries lp's own message followed by its exit code in parentheses.
    EXPECT_EQ(
        printed.error(),
        "Không gửi được tài liệu tới máy in. lp: Error - The printer or class does not exist. (mã thoát 1)");
  }
  {
    tests::FakeOffice office;
    // Input that is not valid Base64 is refused before conversion, so the office program never
    // runs and writes no log.
    auto printed = print_docx_with_word("%%%", "a.docx", std::nullopt, 1);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error().rfind("Dữ liệu tệp in không hợp lệ: ", 0), 0u);
    EXPECT_FALSE(tests::exists(office.bin / "soffice.log"));
  }
  {
    tests::FakeOffice office;
    // A plain file placed where the scratch folder should be makes creating the folder fail, and
    // that failure has its own prefix.
    tests::write_all(office.scratch(), "a file where the private folder belongs");
    auto printed = print_docx_with_word(base64::encode("doc"), "a.docx", std::nullopt, 1);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error().rfind("Không tạo được thư mục in tạm: ", 0), 0u) << printed.error();
  }
  {
    tests::FakeOffice office;
    // The converter's own error text is returned unchanged, and lp is not run after a failed
    // conversion.
    auto printed = print_docx_with_word(base64::encode("BROKEN"), "a.docx", std::nullopt, 1);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "a.docx: Error: source file could not be loaded");
    EXPECT_FALSE(tests::exists(office.bin / "lp.log"));
  }
}
