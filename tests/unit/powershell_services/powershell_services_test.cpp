/*
 * Tests the PowerShell side and the CUPS side of printer and Word lookup. The first test pins both
 * scripts to exact text and checks how a script is packed for PowerShell: the text is turned into
 * UTF-16LE bytes and then into Base64. The lpstat tests feed text to parse_lpstat and compare the
 * records it returns. The list_windows_printers tests run a shell script named lpstat placed on
 * PATH. detect_word_available is tested by adding and removing programs in a temporary PATH
 * directory.
 */
#include "powershell_services/powershell_services.h"

#include <gtest/gtest.h>

#include "../../integration/support/test_env.h"
#include "common/base64.h"
#include "common/utf16.h"

using namespace quenlar;
using namespace quenlar::powershell_services;

namespace {

// Must match word_detection_script() byte for byte. The script prints YES as soon as either of the
// two App Paths keys for Winword.exe exists, and NO otherwise.
const std::string kWordDetection =
    "\n"
    "$found = $false\n"
    "$regPaths = @(\n"
    "  'HKLM:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe',\n"
    "  'HKCU:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe'\n"
    ")\n"
    "foreach ($p in $regPaths) {\n"
    "  if (Test-Path $p) { $found = $true; break }\n"
    "}\n"
    "if ($found) { Write-Output 'YES' } else { Write-Output 'NO' }\n";
// Output encoding is set to UTF-8 so the non-ASCII status texts reach the reader intact. @() keeps
// the result an array even when there is one printer or none, and -Compress writes the JSON on one
// line.
const std::string kPrinters =
    "\n"
    "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8\n"
    "$printers = @(Get-CimInstance -ClassName Win32_Printer -ErrorAction SilentlyContinue | ForEach-Object {\n"
    "  [PSCustomObject]@{\n"
    "    name = [string]$_.Name\n"
    "    isDefault = [bool]$_.Default\n"
    "    status = if ($_.WorkOffline) { 'Ngoại tuyến' } else { 'Sẵn sàng' }\n"
    "  }\n"
    "})\n"
    "ConvertTo-Json -InputObject $printers -Compress\n";

}  // namespace

TEST(PowerShellScripts, AreExactAndTravelAsBase64OfUtf16) {
  EXPECT_EQ(word_detection_script(), kWordDetection);
  EXPECT_EQ(printer_script(), kPrinters);
  // Each character becomes a UTF-16LE code unit before Base64. One ASCII letter therefore becomes
  // two bytes, the second of them NUL, and the next line checks that a non-ASCII letter becomes
  // its single little-endian unit.
  EXPECT_EQ(encode_powershell_command("A"), "QQA=");
  EXPECT_EQ(encode_powershell_command("Sẵn"), base64::encode(std::string("S\0\xB5\x1En\0", 6)));
  // A strict decode of the encoded printer script must give back exactly its UTF-16LE form, so
  // nothing in the non-ASCII status texts is lost along the way.
  auto decoded = base64::decode_strict(encode_powershell_command(printer_script()));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, utf16::to_utf16le(kPrinters));
}

TEST(Lpstat, ParsesNamesTheDefaultAndTheState) {
  const std::string output =
      "printer HP_Lau_2 is idle.  enabled since Sun Dec 13 08:11:39 2026\n"
      "printer Canon now printing Canon-12.  enabled since Sun Dec 13 08:11:39 2026\n"
      "printer Offline_Q disabled since Sun Dec 13 08:11:39 2026 -\n"
      "\tPaused\n"
      "printer Ke_toan is idle.  enabled since Sun Dec 13 08:11:39 2026\n"
      "\tprinter is not really here\n"
      "system default destination: Canon\n";
  // Only lines that start with "printer " make records. The tab-indented line is skipped even
  // though it contains the word "printer". "disabled" selects the offline status text, "now
  // printing" still counts as ready, and records keep the order of the input.
  const auto printers = parse_lpstat(output);
  ASSERT_EQ(printers.size(), 4u);
  EXPECT_EQ(to_json(printers).dump(),
            "[{\"name\":\"HP_Lau_2\",\"isDefault\":false,\"status\":\"Sẵn sàng\"},"
            "{\"name\":\"Canon\",\"isDefault\":true,\"status\":\"Sẵn sàng\"},"
            "{\"name\":\"Offline_Q\",\"isDefault\":false,\"status\":\"Ngoại tuyến\"},"
            "{\"name\":\"Ke_toan\",\"isDefault\":false,\"status\":\"Sẵn sàng\"}]");
}

TEST(Lpstat, DefaultInstancesAndNoDefault) {
  // CRLF line ends are accepted. The default "Canon/duplex" names an instance, so everything from
  // the '/' on is dropped before it is compared with "Canon".
  const auto with_instance =
      parse_lpstat("printer Canon is idle.  enabled since x\r\nsystem default destination: Canon/duplex\r\n");
  ASSERT_EQ(with_instance.size(), 1u);
  EXPECT_TRUE(with_instance[0].isDefault);
  EXPECT_EQ(with_instance[0].name, "Canon");
  const auto none = parse_lpstat("printer Canon is idle.  enabled since x\nno system default destination\n");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none[0].isDefault);
  EXPECT_TRUE(parse_lpstat("").empty());
}

namespace {

// `lpstat` stand-in: prints `out` to standard output, `err` to standard error, ends with `code`.
struct FakeLpstat {
  tests::TempDir bin;
  std::unique_ptr<tests::EnvGuard> path;
  // out and err are pasted between single quotes in the script, so they must not contain a single
  // quote. The script exits with 9 unless LC_ALL is C, which makes any successful run prove the
  // caller set the C locale. PATH is changed only after the program exists, and because members
  // are destroyed in reverse order, PATH is restored before the directory is removed.
  FakeLpstat(const std::string& out, const std::string& err, int code) {
    tests::write_program(bin.path(), "lpstat",
                         tests::recording_body(bin / "args") + "printf '%s' '" + out + "'\nprintf '%s' '" + err +
                             "' >&2\n[ \"$LC_ALL\" = C ] || exit 9\nexit " + std::to_string(code) + "\n");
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
  // The recorded arguments come one per line and end with a closing marker: exactly -p, then -d.
  EXPECT_EQ(tests::read_all(lpstat.bin / "args"), "-p\n-d\n--end--\n");
}

TEST(ListWindowsPrinters, NoPrinterIsAnEmptyListButNoCupsIsAFailure) {
  {
    // Exit code 1 together with the "No destinations added" message means CUPS has no printers,
    // which is reported as success with an empty list.
    FakeLpstat lpstat("no system default destination\n", "lpstat: No destinations added.\n", 1);
    auto printers = list_windows_printers();
    ASSERT_TRUE(printers.ok()) << printers.error();
    EXPECT_TRUE(printers->empty());
  }
  {
    // Any other failure becomes an error made of a fixed prefix and lpstat's standard error, with
    // the trailing newline dropped.
    FakeLpstat lpstat("no system default destination\n", "lpstat: Scheduler is not running.\n", 1);
    auto printers = list_windows_printers();
    ASSERT_FALSE(printers.ok());
    EXPECT_EQ(printers.error(), "Không thể đọc danh sách máy in Windows: lpstat: Scheduler is not running.");
  }
  {
    // With an empty PATH, lpstat cannot be started at all, and the system's error text follows the
    // same prefix.
    tests::TempDir empty;
    tests::EnvGuard path("PATH", empty.path());
    auto printers = list_windows_printers();
    ASSERT_FALSE(printers.ok());
    EXPECT_EQ(printers.error(), "Không thể đọc danh sách máy in Windows: No such file or directory");
  }
}

TEST(DetectWordAvailable, LooksForTheOfficeProgramOnPath) {
  tests::TempDir bin;
  tests::EnvGuard path("PATH", bin.path());
  // An empty PATH directory means no office program is found.
  EXPECT_FALSE(detect_word_available());
  tests::write_program(bin.path(), "libreoffice", "exit 0\n");
  EXPECT_TRUE(detect_word_available());
  std::filesystem::remove(bin / "libreoffice");
  // A file named soffice that is not executable does not count; only an executable libreoffice or
  // soffice makes the result true.
  tests::write_all(bin / "soffice", "not executable");
  EXPECT_FALSE(detect_word_available());
  tests::write_program(bin.path(), "soffice", "exit 0\n");
  EXPECT_TRUE(detect_word_available());
}
