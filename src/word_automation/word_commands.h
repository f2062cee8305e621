#pragma once
// The office commands: PDF conversion, printing, and opening a copy of a document with its default program.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "output_files/output_files.h"

namespace quenlar::word_automation {

// One office run for the whole list (never empty); the PdfConverter of document sets.
Status convert_with_word(const std::vector<output_files::ConversionPair>& pairs);

// Replies `pdfPath` as received.
Result<std::string> convert_docx_to_pdf(const std::string& docxPath, const std::string& pdfPath);

// Converts a copy to PDF and hands it to `lp`; replies the confirmation with the number of copies used.
Result<std::string> print_docx_with_word(std::string_view base64Data, const std::string& fileName,
                                         const std::optional<std::string>& printerName,
                                         std::optional<std::uint32_t> copies);

// Writes a copy into the private preview folder, starts its default program and replies the copy's path.
Result<std::string> open_docx_in_word(std::string_view base64Data, const std::string& fileName);

// The argument vector of `lp` for a PDF: the named printer (else the default destination) and the copies.
std::vector<std::string> lp_arguments(const std::optional<std::string>& printerName, std::uint32_t copies,
                                      const std::string& pdf_path);

}  // namespace quenlar::word_automation
