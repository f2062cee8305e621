#pragma once
// The body paragraphs of every Word file in one folder, found by plain text search in "word/document.xml".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_records.h"
#include "common/result.h"

namespace quenlar::docx_scanner {

// A document part larger than this, unpacked, is not read: a small archive must not fill the memory.
inline constexpr std::uint64_t kMaxDocumentPartSize = 64ull << 20;

// What one scan may hold for the whole folder, so that a folder of many files of tiny paragraphs cannot fill
// the memory: the paragraph texts together, and their number.
struct ScanBudget {
  std::size_t text_bytes = 64u << 20;
  std::size_t paragraphs = 200'000;
};

// The trimmed, non-empty text of each paragraph of a WordprocessingML document part, in document order.
// Stops and reports false in `within` once `budget` is spent; the budget is reduced by what was taken.
std::vector<std::string> extract_paragraphs(std::string_view document_xml, ScanBudget& budget, bool& within);
std::vector<std::string> extract_paragraphs(std::string_view document_xml);

// The paragraphs of "word/document.xml" of the Word file at `path`. Fails, with a reason, when the file is no
// readable ZIP archive, the part is missing, encrypted, packed other than stored or DEFLATE, larger than
// kMaxDocumentPartSize, fails its checksum or is not UTF-8.
Result<std::vector<std::string>> extract_docx_paragraphs(const std::string& path);

// Every readable ".docx" file directly in `dirPath` (any letter case, not "~$" lock files), sorted by the
// bytes of the name. Fails with "Thư mục không tồn tại.", "Không thể đọc thư mục: …", or with the folder-too-
// large text once the paragraphs of all files pass `budget`.
Result<std::vector<ScannedDocument>> scan_docx_folder(const std::string& dirPath, ScanBudget budget = {});

// The text of a scan past its budget.
std::string folder_too_large_text(const ScanBudget& budget);

}  // namespace quenlar::docx_scanner
