/*
 * Builds VBScript job texts as vectors of lines and joins them with CR LF. Every path placed in a
 * quoted literal goes through script_path, and job_script_bytes gives the file content to save.
 */
#include "windows_scripts/word_scripts.h"

#include "common/unicode_white_space.h"
#include "common/utf16.h"
#include "common/utf8.h"

namespace quenlar::windows_scripts {

namespace {

// A path placed into a script literal: valid text, quotes doubled.
std::string script_path(std::string_view path) { return escape_vbs_string(utf8::to_valid(path)); }

// With trailing false, the lines "a" and "b" give "a\r\nb"; with true they give "a\r\nb\r\n". No
// lines give "" either way.
std::string join_crlf(const std::vector<std::string>& lines, bool trailing) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (trailing || i + 1 < lines.size()) out += "\r\n";
  }
  return out;
}

}  // namespace

// Example: say "hi" becomes say ""hi"", which is how VBScript writes a quote inside a string
// literal.
std::string escape_vbs_string(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

std::string pdf_conversion_script(const std::vector<output_files::ConversionPair>& pairs) {
  // On Error Resume Next keeps the script running after a failing call, so each step is followed
  // by an Err.Number check.
  std::vector<std::string> lines = {
      "On Error Resume Next",
      "Set word = CreateObject(\"Word.Application\")",
      "If Err.Number <> 0 Then",
      "  WScript.StdErr.WriteLine \"Khong mo duoc Microsoft Word: \" & Err.Description",
      "  WScript.Quit 1",
      "End If",
      "word.Visible = False",
      "word.DisplayAlerts = 0",
      "Dim exitCode : exitCode = 0",
  };
  // Err.Clear before each Open keeps the previous pair's error from counting. A failed pair writes
  // its reason to stderr and sets exitCode to 1, but the later pairs still run.
  for (const auto& pair : pairs) {
    lines.insert(lines.end(),
                 {
                     "Err.Clear",
                     "Set doc = word.Documents.Open(\"" + script_path(pair.docx) + "\", False, True)",
                     "If Err.Number = 0 Then",
                     "  doc.ExportAsFixedFormat \"" + script_path(pair.pdf) + "\", 17, False, 0",
                     "  If Err.Number <> 0 Then",
                     "    WScript.StdErr.WriteLine Err.Description",
                     "    exitCode = 1",
                     "  End If",
                     "  doc.Close False",
                     "Else",
                     "  WScript.StdErr.WriteLine Err.Description",
                     "  exitCode = 1",
                     "End If",
                 });
  }
  // Word is quit once, after the last pair, and the exit code reports whether any pair failed.
  lines.insert(lines.end(), {"word.Quit False", "WScript.Quit exitCode"});
  return join_crlf(lines, false);
}

// Trimming uses Unicode white space, so a name made only of spaces gives "".
std::string printer_line(const std::optional<std::string>& printer_name) {
  if (!printer_name) return {};
  const std::string_view name = unicode::trim_white_space(*printer_name);
  if (name.empty()) return {};
  return "word.ActivePrinter = \"" + escape_vbs_string(name) + "\"";
}

// An empty printer_line leaves a blank line, so no printer is set. The PrintOut error is saved at
// once, because later calls may replace Err. The loop polls every 150 ms while background printing
// is under way, and only then is Word closed.
std::string print_script(std::string_view printer_line, std::string_view copy_path, std::uint32_t copies) {
  const std::vector<std::string> lines = {
      "On Error Resume Next",
      "Set word = CreateObject(\"Word.Application\")",
      "If Err.Number <> 0 Then",
      "WScript.StdErr.WriteLine \"Khong mo duoc Microsoft Word: \" & Err.Description",
      "WScript.Quit 1",
      "End If",
      "word.Visible = False",
      "word.DisplayAlerts = 0",
      std::string(printer_line),
      "Err.Clear",
      "Set doc = word.Documents.Open(\"" + script_path(copy_path) + "\", False, True)",
      "If Err.Number <> 0 Then",
      "WScript.StdErr.WriteLine Err.Description",
      "word.Quit False",
      "WScript.Quit 1",
      "End If",
      "doc.PrintOut False, False, 0, \"\", \"\", \"\", 0, " + std::to_string(copies),
      "Dim printErr : printErr = Err.Description",
      "Dim printErrNum : printErrNum = Err.Number",
      "Do While word.BackgroundPrintingStatus > 0",
      "WScript.Sleep 150",
      "Loop",
      "doc.Close False",
      "word.Quit False",
      "If printErrNum <> 0 Then",
      "WScript.StdErr.WriteLine printErr",
      "WScript.Quit 1",
      "End If",
  };
  return join_crlf(lines, true);
}

// Example: pid 412 and 5 nanoseconds give "word_job_412_5.vbs".
std::string job_script_name(long pid, std::uint64_t nanoseconds) {
  return "word_job_" + std::to_string(pid) + "_" + std::to_string(nanoseconds) + ".vbs";
}

// The bytes FF FE come first, then the script converted from UTF-8 to UTF-16LE.
std::string job_script_bytes(std::string_view script) { return "\xFF\xFE" + utf16::to_utf16le(script); }

}  // namespace quenlar::windows_scripts
