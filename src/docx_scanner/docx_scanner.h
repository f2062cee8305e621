#pragma once
// The body paragraphs of every Word file in one folder, found by plain text search in "word/document.xml".
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_records.h"
#include "common/result.h"

namespace quenlar::docx_scanner {

// A document part larger than this, unpacked, is not read: a small archive must not fill the memory.
inline constexpr std::uint64_t kMaxDocumentPartSize = 64ull << 20;

// What one scan may read and hold for the whole folder, so that a folder of many files cannot fill the memory
// or hold the command thread for long: the document parts unpacked together, the paragraph texts together,
// and the number of paragraphs, empty ones included.
struct ScanBudget {
  std::size_t text_bytes = 64u << 20;
  std::size_t paragraphs = 200'000;
  std::uint64_t unpacked_bytes = 256ull << 20;
};

// The failure of a scan that was asked to stop (the program is closing).
inline constexpr const char* kScanStopped = "the program is closing";

// The trimmed, non-empty text of each paragraph of a WordprocessingML document part, in document order.
// Stops and reports false in `within` once `budget` is spent; the budget is reduced by what was taken.
// Every paragraph counts against the budget's number, an empty one too. A stop request ends the work early,
// also reported as false in `within`.
std::vector<std::string> extract_paragraphs(std::string_view document_xml, ScanBudget& budget, bool& within,
                                            std::stop_token stop = {});
std::vector<std::string> extract_paragraphs(std::string_view document_xml);

// The paragraphs of "word/document.xml" of the Word file at `path`. Fails, with a reason, when the file is no
// readable ZIP archive, the part is missing, encrypted, packed other than stored or DEFLATE, larger than
// kMaxDocumentPartSize, fails its checksum or is not UTF-8.
Result<std::vector<std::string>> extract_docx_paragraphs(const std::string& path);

// Every readable ".docx" file directly in `dirPath` (any letter case, not "~$" lock files), sorted by the
// bytes of the name. Fails with "Thư mục không tồn tại.", "Không thể đọc thư mục: …", or with the folder-too-
// large text once the files pass `budget`. A stop request is seen between files and while a long file is read
// or searched, and ends the scan with kScanStopped.
Result<std::vector<ScannedDocument>> scan_docx_folder(const std::string& dirPath, ScanBudget budget = {},
                                                      std::stop_token stop = {});

// The text of a scan past its budget.
std::string folder_too_large_text(const ScanBudget& budget);

}  // namespace quenlar::docx_scanner
