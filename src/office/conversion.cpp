/*
 * Reports whether an office program is on PATH and converts Word files to PDF through the office
 * runner. Before a single conversion, convert_docx_to_pdf checks that the source exists, that the
 * target is not the source, and that the PDF's folder can be made. It then passes a one-pair list
 * on, and the runner's options are left at their defaults.
 */
#include "office/conversion.h"

#include "common/failure_text.h"
#include "common/fs_seam.h"
#include "common/process.h"
#include "common/utf8.h"
#include "office/office_runner.h"

namespace quenlar::office {

bool detect_word_available() {
  return process::find_on_path("soffice").has_value() || process::find_on_path("libreoffice").has_value();
}

Status convert_with_word(const std::vector<output_files::ConversionPair>& pairs) {
  return run_office_conversion(pairs);
}

Result<std::string> convert_docx_to_pdf(const std::string& docxPath, const std::string& pdfPath) {
  fs::Kind kind = fs::Kind::missing;
  if (fs::real_file_system().status(docxPath, kind) != 0 || kind == fs::Kind::missing) {
    return fail("Không tìm thấy tệp Word nguồn.");
  }
  // Converting onto the Word file itself would replace the document with its PDF.
  const auto source = fs::file_id(docxPath);
  const auto target = fs::file_id(pdfPath);
  // A hard link or a path spelled differently still names the source, so when both files have an
  // identity, their device and inode are compared as well.
  if (docxPath == pdfPath ||
      (source && target && source->device == target->device && source->inode == target->inode)) {
    return fail("Tệp PDF không được trùng với tệp Word nguồn: " + utf8::shorten(pdfPath));
  }
  if (const int err = fs::create_directories(fs::real_file_system(), fs::parent_of(pdfPath), 0777)) {
    return fail("Không tạo được thư mục PDF: " + fs::failure_text(err, fs::Access::write));
  }
  if (auto converted = convert_with_word({{docxPath, pdfPath}}); !converted) return Error{converted.error()};
  return pdfPath;
}

}  // namespace quenlar::office
