/*
 * Answers two questions about the machine on this platform: detect_word_available looks for
 * `soffice` or `libreoffice` on PATH, and list_windows_printers runs `lpstat -p -d` in the C
 * locale, reads its output with parse_lpstat and treats a nonzero exit as a failure unless nothing
 * was parsed and the error says CUPS has no destinations. The two PowerShell scripts are only held
 * as text; they are returned as they are, or encoded as UTF-16LE in Base64, and nothing here runs
 * them. to_json turns the records parse_lpstat fills into the reply form.
 */
#include "powershell_services/powershell_services.h"

#include <chrono>

#include "common/base64.h"
#include "common/process.h"
#include "common/unicode_white_space.h"
#include "common/utf16.h"
#include "common/utf8.h"

namespace quenlar::powershell_services {

namespace {

// The two status texts parse_lpstat stores; they are the same two values the printer script
// writes, so both builds reply alike.
constexpr std::string_view kReady = "Sẵn sàng";
constexpr std::string_view kOffline = "Ngoại tuyến";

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

// Output is set to UTF-8 so printer names with non-ASCII letters survive; wrapping the list in @()
// and passing it through -InputObject keeps one printer, or none, a JSON array.
constexpr std::string_view kPrinterScript =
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

// The first word of `text` and what follows the blank after it.
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
  // Example: "printer lab is idle." gives ("printer", "lab is idle."); a line with no blank gives
  // the whole line and an empty rest.
  const std::size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) return {text, {}};
  std::string_view rest = text.substr(blank);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return {text.substr(0, blank), rest};
}

}  // namespace

nlohmann::ordered_json to_json(const WindowsPrinterInfo& printer) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["name"] = printer.name;
  out["isDefault"] = printer.isDefault;
  out["status"] = printer.status;
  return out;
}

nlohmann::ordered_json to_json(const std::vector<WindowsPrinterInfo>& printers) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& p : printers) out.push_back(to_json(p));
  return out;
}

std::string_view word_detection_script() { return kWordDetectionScript; }
std::string_view printer_script() { return kPrinterScript; }

std::string encode_powershell_command(std::string_view script) {
  return base64::encode(utf16::to_utf16le(script));
}

bool detect_word_available() {
  return process::find_on_path("soffice").has_value() || process::find_on_path("libreoffice").has_value();
}

std::vector<WindowsPrinterInfo> parse_lpstat(std::string_view output) {
  std::vector<WindowsPrinterInfo> printers;
  std::string default_name;
  std::size_t start = 0;
  // A last line without "\n" ends at the output's end; start then passes size and the loop stops.
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    start = end + 1;
    // Drops the "\r" of a CRLF line so names and keywords compare exactly.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kDefault = "system default destination: ";
    if (line.substr(0, kDefault.size()) == kDefault) {
      default_name = std::string(unicode::trim_white_space(line.substr(kDefault.size())));
      continue;
    }
    const auto [word, rest] = split_word(line);
    // Example: "printer lab disabled since …" gives name "lab"; the first word of "disabled since
    // …" marks it offline.
    if (word != "printer" || rest.empty()) continue;  // continuation lines are indented
    const auto [name, state] = split_word(rest);
    const bool disabled = split_word(state).first == "disabled";
    printers.push_back({utf8::to_valid(name), false, std::string(disabled ? kOffline : kReady)});
  }
  // A default given as "queue/instance" names the queue.
  const std::string default_queue = default_name.substr(0, default_name.find('/'));
  // The default is marked only after every line, because the default line may come after the
  // printers; no default line marks none, and "lab/duplex" marks "lab".
  for (auto& p : printers) p.isDefault = !default_queue.empty() && p.name == default_queue;
  return printers;
}

Result<std::vector<WindowsPrinterInfo>> list_windows_printers() {
  constexpr std::string_view kPhrase = "Không thể đọc danh sách máy in Windows: ";
  // The C locale keeps lpstat's keywords in English, which parse_lpstat and the "No destinations
  // added" check compare against.
  auto ran = process::run({"lpstat", "-p", "-d"},
                          {.time_limit = std::chrono::seconds(30), .env = {{"LC_ALL", "C"}, {"LANG", "C"}}});
  if (!ran) return fail(std::string(kPhrase) + ran.error());
  if (ran->timed_out) return fail(std::string(kPhrase) + "lpstat did not answer within 30 seconds");
  std::vector<WindowsPrinterInfo> printers = parse_lpstat(ran->out);
  // Printers that were parsed are returned even when lpstat exits nonzero.
  if (ran->exit_code != 0 && printers.empty()) {
    // lpstat also ends with 1 when CUPS runs but knows no printer: that is an empty list, not a failure.
    const std::string err = utf8::to_valid(ran->err);
    const std::string_view reason = unicode::trim_white_space(err);
    if (reason.find("No destinations added") == std::string_view::npos) {
      return fail(std::string(kPhrase) + std::string(reason.empty() ? "lpstat failed" : reason));
    }
  }
  return printers;
}

}  // namespace quenlar::powershell_services
