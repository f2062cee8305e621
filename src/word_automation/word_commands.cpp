/*
 * Carries out the page's Word commands on this platform. The page's Base64 document is written
 * into a private scratch folder and converted to PDF through run_office_conversion. The result is
 * then printed with lp or opened with the default program. Each failure comes back through fail()
 * as a fixed phrase, followed by the underlying detail where one exists.
 */
#include "word_automation/word_commands.h"

#include <chrono>

#include "common/base64.h"
#include "common/fs_seam.h"
#include "common/process.h"
#include "common/scratch_folder.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"
#include "output_files/desktop.h"
#include "word_automation/office_runner.h"
#include "word_automation/word_scripts.h"

namespace quenlar::word_automation {

namespace {

// Example: phrase "X" and detail "y" give "X: y".
std::string with_detail(std::string_view phrase, const std::string& detail) {
  return std::string(phrase) + ": " + detail;
}

// Decodes the page's Base64 and writes it as `fileName` (sanitised) into the private folder `folder`.
Result<std::string> write_scratch_copy(std::string_view base64Data, const std::string& fileName,
                                       std::string_view folder, std::string_view bad_data,
                                       std::string_view no_folder, std::string_view not_written) {
  // Each of the three failures (bad data, no folder, file not written) uses its caller's phrase,
  // so print and preview report their own messages.
  auto bytes = base64::decode_strict(base64Data);
  if (!bytes) return fail(with_detail(bad_data, bytes.error()));
  auto dir = scratch::sub_folder(folder);
  if (!dir) return fail(with_detail(no_folder, dir.error()));
  const std::string path = fs::join(*dir, output_files::sanitize_file_name(fileName));
  if (const int err = output_files::write_whole_file(path, *bytes)) {
    return fail(with_detail(not_written, fs::error_text(err)));
  }
  return path;
}

}  // namespace

Status convert_with_word(const std::vector<output_files::ConversionPair>& pairs) {
  return run_office_conversion(pairs);
}

Result<std::string> convert_docx_to_pdf(const std::string& docxPath, const std::string& pdfPath) {
  fs::Kind kind = fs::Kind::missing;
  // A status error and a missing entry both count as no source file.
  if (fs::real_file_system().status(docxPath, kind) != 0 || kind == fs::Kind::missing) {
    return fail("Không tìm thấy tệp Word nguồn.");
  }
  // The PDF's parent folders are created first, with mode 0777 passed to create_directories.
  if (const int err = fs::create_directories(fs::real_file_system(), fs::parent_of(pdfPath), 0777)) {
    return fail(with_detail("Không tạo được thư mục PDF", fs::error_text(err)));
  }
  // A conversion error is passed on unchanged; on success the given PDF path is returned.
  if (auto converted = convert_with_word({{docxPath, pdfPath}}); !converted) return Error{converted.error()};
  return pdfPath;
}

std::vector<std::string> lp_arguments(const std::optional<std::string>& printerName, std::uint32_t copies,
                                      const std::string& pdf_path) {
  // Example: " Office ", 2 copies and "/tmp/a.pdf" give lp -d Office -n 2 -- /tmp/a.pdf. With no
  // name or a blank one, -d is left out. "--" ends the options, so a path starting with "-" is
  // read as a file.
  std::vector<std::string> argv = {"lp"};
  if (printerName) {
    const std::string_view name = unicode::trim_white_space(*printerName);
    if (!name.empty()) argv.insert(argv.end(), {"-d", std::string(name)});
  }
  argv.insert(argv.end(), {"-n", std::to_string(copies), "--", pdf_path});
  return argv;
}

Result<std::string> print_docx_with_word(std::string_view base64Data, const std::string& fileName,
                                         const std::optional<std::string>& printerName,
                                         std::optional<std::uint32_t> copies) {
  auto copy = write_scratch_copy(base64Data, fileName, scratch::kPrintFolder, "Dữ liệu tệp in không hợp lệ",
                                 "Không tạo được thư mục in tạm", "Không ghi được tệp in tạm");
  if (!copy) return copy;
  const std::uint32_t count = clamp_copies(copies);

  const std::string_view ext = output_files::extension_of(*copy);
  // With no extension, ".pdf" is appended; otherwise the last ext.size() characters are replaced
  // by "pdf", so the PDF sits beside the scratch copy.
  const std::string pdf = ext.empty() ? *copy + ".pdf" : copy->substr(0, copy->size() - ext.size()) + "pdf";
  if (auto converted = convert_with_word({{*copy, pdf}}); !converted) return Error{converted.error()};

  // lp gets a one-minute limit and an empty env option. A run that cannot start fails with "lp: "
  // before the reason, and a time-out or non-zero exit is described by failure_text.
  auto printed = process::run(lp_arguments(printerName, count, pdf), {.time_limit = std::chrono::minutes(1), .env = {}});
  if (!printed) return fail("lp: " + printed.error());
  if (printed->timed_out || printed->exit_code != 0) return fail(failure_text(*printed));
  return "Đã gửi lệnh in (" + std::to_string(count) + " bản) thành công.";
}

Result<std::string> open_docx_in_word(std::string_view base64Data, const std::string& fileName) {
  auto copy = write_scratch_copy(base64Data, fileName, scratch::kPreviewFolder, "Dữ liệu tệp Word không hợp lệ",
                                 "Không tạo được thư mục tạm", "Không ghi được tệp Word tạm");
  if (!copy) return copy;
  if (auto started = output_files::open_with_default_program(*copy); !started) {
    return fail(with_detail("Không thể mở Microsoft Word", started.error()));
  }
  return utf8::to_valid(*copy);
}

}  // namespace quenlar::word_automation
