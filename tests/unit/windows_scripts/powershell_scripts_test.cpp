/*
 * Pins both PowerShell scripts to exact texts and checks that encode_powershell_command returns
 * base64 of the script's UTF-16LE bytes, the form PowerShell accepts as an encoded command.
 */
#include "windows_scripts/powershell_scripts.h"

#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/utf16.h"

using namespace quenlar;
using namespace quenlar::windows_scripts;

namespace {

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
const std::string kPrinters =
    "\n"
    "[Console]::OutputEncoding = [System.Text.Encoding]::UTF8\n"
    "$printers = @(Get-CimInstance -ClassName Win32_Printer -ErrorAction SilentlyContinue | ForEach-Object "
    "{\n"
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
  // Each character becomes two little-endian bytes before base64, so the single letter A gives
  // QQA= rather than QQ==.
  EXPECT_EQ(encode_powershell_command("A"), "QQA=");
  EXPECT_EQ(encode_powershell_command("Sẵn"), base64::encode(std::string("S\0\xB5\x1En\0", 6)));
  // Decoding with decode_strict and comparing against to_utf16le checks the whole printer script,
  // its non-ASCII status texts included.
  auto decoded = base64::decode_strict(encode_powershell_command(printer_script()));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, utf16::to_utf16le(kPrinters));
}
