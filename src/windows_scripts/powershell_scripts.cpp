/*
 * Keeps the two PowerShell scripts as constants handed out as views, and encodes a script in the
 * form "-EncodedCommand" reads.
 */
#include "windows_scripts/powershell_scripts.h"

#include "common/base64.h"
#include "common/utf16.h"

namespace quenlar::windows_scripts {

namespace {

constexpr std::string_view kWordDetectionScript =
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

// @(...) keeps the result an array even with zero printers or one. The UTF-8 output encoding keeps
// the non-ASCII status text intact.
constexpr std::string_view kPrinterScript =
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

std::string_view word_detection_script() { return kWordDetectionScript; }
std::string_view printer_script() { return kPrinterScript; }

// Example: "A" becomes the bytes 41 00, then "QQA=".
std::string encode_powershell_command(std::string_view script) {
  return base64::encode(utf16::to_utf16le(script));
}

}  // namespace quenlar::windows_scripts
