/*
 * Printing through CUPS: list_windows_printers runs `lpstat -p -d` and reads it with parse_lpstat,
 * as the machine-facts code does. print_docx_with_word writes the page's Base64 document into the
 * print scratch folder, converts it to a PDF beside it in one office run, then runs `lp` with
 * arguments from lp_arguments and a count from clamp_copies. Each step that fails ends the call
 * with that step's error text; the confirmation comes only when `lp` exits 0 within a minute.
 */
#include "printing/printing.h"

#include <chrono>

#include "common/process.h"
#include "common/scratch_folder.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"
#include "office/conversion.h"
#include "office/office_runner.h"
#include "output_files/output_files.h"

namespace quenlar::printing {

namespace {

// The status texts stored per printer: offline for a disabled queue, ready for any other.
constexpr std::string_view kReady = "Sẵn sàng";
constexpr std::string_view kOffline = "Ngoại tuyến";

// The first word of `text` and what follows the blank after it.
std::pair<std::string_view, std::string_view> split_word(std::string_view text) {
  // Example: "printer lab is idle." gives ("printer", "lab is idle."); with no blank the rest is
  // empty, and such a line is skipped.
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
    if (word != "printer" || rest.empty()) continue;  // continuation lines are indented
    const auto [name, state] = split_word(rest);
    // Example: "printer lab disabled since …" gives name "lab", marked offline.
    const bool disabled = split_word(state).first == "disabled";
    printers.push_back({utf8::to_valid(name), false, std::string(disabled ? kOffline : kReady)});
  }
  // A default given as "queue/instance" names the queue.
  const std::string default_queue = default_name.substr(0, default_name.find('/'));
  // Marked after every line, since the default line may follow the printers; no default marks
  // none, and "lab/duplex" marks "lab".
  for (auto& p : printers) p.isDefault = !default_queue.empty() && p.name == default_queue;
  return printers;
}

Result<std::vector<WindowsPrinterInfo>> list_windows_printers() {
  constexpr std::string_view kPhrase = "Không thể đọc danh sách máy in Windows: ";
  // The C locale keeps lpstat's keywords in English for parse_lpstat and the error check below.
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

// Examples: none gives 1, 0 gives 1, 7 gives 7, 120 gives 50.
std::uint32_t clamp_copies(std::optional<std::uint32_t> copies) {
  const std::uint32_t n = copies.value_or(1);
  if (n == 0) return 1;
  return n >= 50 ? 50 : n;
}

std::vector<std::string> lp_arguments(const std::optional<std::string>& printerName, std::uint32_t copies,
                                      const std::string& pdf_path) {
  // A name that is blank after trimming adds no -d, so lp takes the default destination; "--"
  // makes a path starting with "-" read as a file. Example: (" lab ", 2, "/t/a.pdf") gives lp -d
  // lab -n 2 -- /t/a.pdf.
  std::vector<std::string> argv = {"lp"};
  if (printerName) {
    const std::string_view name = unicode::trim_white_space(*printerName);
    if (!name.empty()) argv.insert(argv.end(), {"-d", std::string(name)});
  }
  argv.insert(argv.end(), {"-n", std::to_string(copies), "--", pdf_path});
  return argv;
}

// The start of every failure of `lp`, before its own words.
constexpr std::string_view kPrintFailed = "Không gửi được tài liệu tới máy in.";

Result<std::string> print_docx_with_word(std::string_view base64Data, const std::string& fileName,
                                         const std::optional<std::string>& printerName,
                                         std::optional<std::uint32_t> copies) {
  // The name is sanitised by write_scratch_copy; its failure is replied unchanged.
  auto copy = output_files::write_scratch_copy(
      base64Data, fileName, scratch::kPrintFolder,
      {"Dữ liệu tệp in không hợp lệ", "Không tạo được thư mục in tạm", "Không ghi được tệp in tạm"});
  if (!copy) return copy;
  const std::uint32_t count = clamp_copies(copies);

  const std::string_view ext = output_files::extension_of(*copy);
  // The PDF sits beside the copy: "/s/report.docx" gives "/s/report.pdf", "/s/notes" gives
  // "/s/notes.pdf".
  const std::string pdf = ext.empty() ? *copy + ".pdf" : copy->substr(0, copy->size() - ext.size()) + "pdf";
  if (auto converted = office::convert_with_word({{*copy, pdf}}); !converted) return Error{converted.error()};

  // `lp` gets at most one minute; a run that cannot start fails with lp's own error after
  // kPrintFailed.
  auto printed =
      process::run(lp_arguments(printerName, count, pdf), {.time_limit = std::chrono::minutes(1), .env = {}});
  if (!printed) return fail(std::string(kPrintFailed) + " lp: " + printed.error());
  // A timeout or a nonzero exit fails with the text office::failure_text builds from the run and
  // kPrintFailed.
  if (printed->timed_out || printed->exit_code != 0)
    return fail(office::failure_text(*printed, kPrintFailed));
  // Reports the clamped count, so asking for 80 copies confirms 50.
  return "Đã gửi lệnh in (" + std::to_string(count) + " bản) thành công.";
}

}  // namespace quenlar::printing
