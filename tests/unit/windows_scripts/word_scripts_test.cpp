/*
 * Checks the VBScript texts that drive Word against whole expected scripts. escape_vbs_string
 * doubles double quotes, and pdf_conversion_script emits one block per pair between a fixed head
 * and tail. print_script fills in a printer line and a copy count, and the job file gets a
 * numbered name and UTF-16LE bytes. Expected scripts are built by fill and joined by crlf.
 */
#include "windows_scripts/word_scripts.h"

#include <gtest/gtest.h>

#include "common/utf16.h"

using namespace quenlar;
using namespace quenlar::windows_scripts;

namespace {

// The Windows scripts line by line; "{}" marks a place filled in order, "{printer}" the printer line.
const std::vector<std::string> kPdfHead = {
    "On Error Resume Next",
    "Set word = CreateObject(\"Word.Application\")",
    "If Err.Number <> 0 Then",
    "  WScript.StdErr.WriteLine \"Khong mo duoc Microsoft Word: \" & Err.Description",
    "  WScript.Quit 1",
    "End If",
    "word.Visible = False",
    "word.DisplayAlerts = 0",
    "Dim exitCode : exitCode = 0"};
// Err.Clear drops the previous pair's error, and a failed open or export only sets exitCode to 1.
// Later pairs are therefore still tried, and the script exits with 1 at the end.
const std::vector<std::string> kPdfPerPair = {"Err.Clear",
                                              "Set doc = word.Documents.Open(\"{}\", False, True)",
                                              "If Err.Number = 0 Then",
                                              "  doc.ExportAsFixedFormat \"{}\", 17, False, 0",
                                              "  If Err.Number <> 0 Then",
                                              "    WScript.StdErr.WriteLine Err.Description",
                                              "    exitCode = 1",
                                              "  End If",
                                              "  doc.Close False",
                                              "Else",
                                              "  WScript.StdErr.WriteLine Err.Description",
                                              "  exitCode = 1",
                                              "End If"};
const std::vector<std::string> kPdfTail = {"word.Quit False", "WScript.Quit exitCode"};
// Here the lines are unindented, and a failed open quits at once. The print error is saved before
// the loop that polls BackgroundPrintingStatus every 150 ms, and Word is closed only after that
// loop ends.
const std::vector<std::string> kPrint = {
    "On Error Resume Next",
    "Set word = CreateObject(\"Word.Application\")",
    "If Err.Number <> 0 Then",
    "WScript.StdErr.WriteLine \"Khong mo duoc Microsoft Word: \" & Err.Description",
    "WScript.Quit 1",
    "End If",
    "word.Visible = False",
    "word.DisplayAlerts = 0",
    "{printer}",
    "Err.Clear",
    "Set doc = word.Documents.Open(\"{}\", False, True)",
    "If Err.Number <> 0 Then",
    "WScript.StdErr.WriteLine Err.Description",
    "word.Quit False",
    "WScript.Quit 1",
    "End If",
    "doc.PrintOut False, False, 0, \"\", \"\", \"\", 0, {}",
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
    "End If"};

// The lines with each "{}" replaced by the next of `values`, each "{printer}" by `printer`.
std::vector<std::string> fill(const std::vector<std::string>& lines, std::vector<std::string> values,
                              const std::string& printer = "") {
  std::vector<std::string> out;
  std::size_t next = 0;
  // line is a copy, so filling never changes the template. A {printer} line is replaced whole, and
  // it becomes an empty line when no printer is given.
  for (std::string line : lines) {
    if (line == "{printer}") {
      out.push_back(printer);
      continue;
    }
    // Searching resumes after the inserted value, so a value containing {} is not filled again.
    // values.at throws if a template has more slots than values.
    for (std::size_t at = line.find("{}"); at != std::string::npos; at = line.find("{}", at)) {
      line.replace(at, 2, values.at(next));
      at += values.at(next++).size();
    }
    out.push_back(line);
  }
  return out;
}

std::string crlf(const std::vector<std::string>& lines, bool trailing) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out += lines[i] + (trailing || i + 1 < lines.size() ? "\r\n" : "");
  return out;
}

}  // namespace

TEST(WordScripts, EscapeDoublesQuotesOnly) {
  EXPECT_EQ(escape_vbs_string("C:\\a \"b\" 'c' & d"), "C:\\a \"\"b\"\" 'c' & d");
  EXPECT_EQ(escape_vbs_string(""), "");
}

TEST(WordScripts, PdfScriptIsExactForEveryPairInOrder) {
  const std::vector<output_files::ConversionPair> pairs = {
      {"C:\\Hồ sơ\\01 \"Hợp đồng\".docx", "C:\\Hồ sơ\\01 \"Hợp đồng\".pdf"},
      {"C:\\x\\02.docx", "C:\\x\\02.pdf"},
  };
  std::vector<std::string> expected = kPdfHead;
  for (const auto& pair :
       fill(kPdfPerPair, {"C:\\Hồ sơ\\01 \"\"Hợp đồng\"\".docx", "C:\\Hồ sơ\\01 \"\"Hợp đồng\"\".pdf"}))
    expected.push_back(pair);
  for (const auto& pair : fill(kPdfPerPair, {"C:\\x\\02.docx", "C:\\x\\02.pdf"})) expected.push_back(pair);
  expected.insert(expected.end(), kPdfTail.begin(), kPdfTail.end());
  EXPECT_EQ(pdf_conversion_script(pairs), crlf(expected, false));
}

TEST(WordScripts, PathsThatAreNoValidTextBecomeReplacementCharacters) {
  const std::string script = pdf_conversion_script({{"/a/\xFF.docx", "/a/b.pdf"}});
  // An invalid UTF-8 byte comes out as U+FFFD, written as its three UTF-8 bytes.
  EXPECT_NE(script.find("Open(\"/a/\xEF\xBF\xBD.docx\""), std::string::npos);
}

TEST(WordScripts, PrintScriptIsExactWithAndWithoutPrinter) {
  EXPECT_EQ(print_script("", "C:\\Temp\\Bộ \"1\".docx", 7),
            crlf(fill(kPrint, {"C:\\Temp\\Bộ \"\"1\"\".docx", "7"}), true));
  // The name is trimmed of outer spaces and has its quotes doubled before being quoted.
  const std::string line = printer_line(std::string("  HP \"Lầu 2\"  "));
  EXPECT_EQ(line, "word.ActivePrinter = \"HP \"\"Lầu 2\"\"\"");
  EXPECT_EQ(print_script(line, "a.docx", 50), crlf(fill(kPrint, {"a.docx", "50"}, line), true));
}

TEST(WordScripts, PrinterLineIsEmptyWithoutAName) {
  EXPECT_EQ(printer_line(std::nullopt), "");
  EXPECT_EQ(printer_line(std::string("")), "");
  // Whitespace alone, a no-break space included, counts as no name.
  EXPECT_EQ(printer_line(std::string(" \t\u00a0")), "");
}

TEST(WordScripts, JobFileNameAndEncoding) {
  EXPECT_EQ(job_script_name(4242, 1700000000123456789ull), "word_job_4242_1700000000123456789.vbs");
  EXPECT_EQ(job_script_name(1, 0), "word_job_1_0.vbs");
  // Byte-order mark, then UTF-16LE; a character above U+FFFF as a surrogate pair.
  EXPECT_EQ(job_script_bytes("Ồ\r\n😀"), std::string("\xFF\xFE\xD2\x1E\r\0\n\0\x3D\xD8\x00\xDE", 12));
  EXPECT_EQ(job_script_bytes(""), "\xFF\xFE");
}
