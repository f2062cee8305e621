#pragma once
// The office program of this platform: whether it is there, and PDF conversion through it.
#include <string>
#include <vector>

#include "common/result.h"
#include "output_files/output_files.h"

namespace quenlar::office {

// True when `soffice` or `libreoffice` is on PATH. Never fails.
bool detect_word_available();

// One office run for the whole list (never empty); the PdfConverter of document sets.
Status convert_with_word(const std::vector<output_files::ConversionPair>& pairs);

// Replies `pdfPath` as received.
Result<std::string> convert_docx_to_pdf(const std::string& docxPath, const std::string& pdfPath);

}  // namespace quenlar::office
