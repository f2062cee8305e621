#pragma once
// The body paragraphs of every Word file in one folder, found by plain text search in "word/document.xml".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_records.h"
#include "common/result.h"

namespace quenlar::docx_scanner {

// A document part larger than this, unpacked, is not read: a small archive must not fill the memory.
inline constexpr std::uint64_t kMaxDocumentPartSize = 64ull << 20;

// The trimmed, non-empty text of each paragraph of a WordprocessingML document part, in document order.
std::vector<std::string> extract_paragraphs(std::string_view document_xml);

// The paragraphs of "word/document.xml" of the Word file at `path`. Fails, with a reason, when the file is no
// readable ZIP archive, the part is missing, encrypted, packed other than stored or DEFLATE, larger than
// kMaxDocumentPartSize, fails its checksum or is not UTF-8.
Result<std::vector<std::string>> extract_docx_paragraphs(const std::string& path);

// Every readable ".docx" file directly in `dirPath` (any letter case, not "~$" lock files), sorted by the
// bytes of the name. Fails with "Thư mục không tồn tại." or "Không thể đọc thư mục: …".
Result<std::vector<ScannedDocument>> scan_docx_folder(const std::string& dirPath);

}  // namespace quenlar::docx_scanner
