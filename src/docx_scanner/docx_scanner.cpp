/*
 * Scans one folder for Word documents and pulls the text of each paragraph out of each document's
 * "word/document.xml". scan_docx_folder lists the folder and keeps regular files with a .docx
 * extension. For each, read_document_part unzips the part, and extract_paragraphs splits it with
 * find_start_tag, paragraph_text and append_decoded. One ScanBudget is shared by every file:
 * unpacked bytes are charged while reading, and paragraphs and text bytes while extracting, so
 * running out anywhere fails the whole scan with the folder-too-large text. A stop request fails
 * the scan with kScanStopped, and the documents found are sorted by file name.
 */
#include "docx_scanner/docx_scanner.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include "common/failure_text.h"
#include "common/fs_seam.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"

namespace quenlar::docx_scanner {

namespace {

constexpr std::string_view kDocumentPart = "word/document.xml";

// Replaces the five predefined entity references in one pass; every other "&" stays as written.
void append_decoded(std::string& out, std::string_view text) {
  // One pass only, so "a&amp;lt;b&x" becomes "a&lt;b&x": the "&" from "&amp;" is not looked at
  // again, and the unknown "&x" keeps its "&".
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(pos, amp - pos));
    pos = amp + 1;
    char replacement = '&';
    for (const auto& [entity, ch] : kEntities) {
      if (text.substr(amp, entity.size()) == entity) {
        replacement = ch;
        pos = amp + entity.size();
        break;
      }
    }
    out += replacement;
  }
  out.append(text.substr(pos));
}

// The position of the next start tag `tag` (followed by a space or ">") at or after `from`, or npos.
std::size_t find_start_tag(std::string_view text, std::string_view tag, std::size_t from) {
  // The byte after the tag must be a space or ">", so "<w:p" does not match "<w:pPr>" and "<w:t"
  // does not match "<w:tab/>". A self-closing "<w:p/>" is never found, and a tag at the very end
  // of the text is passed over.
  while (true) {
    const std::size_t at = text.find(tag, from);
    if (at == std::string_view::npos) return at;
    const std::size_t after = at + tag.size();
    if (after < text.size() && (text[after] == ' ' || text[after] == '>')) return at;
    from = at + tag.size();
  }
}

// The text of the runs of one paragraph, joined.
std::string paragraph_text(std::string_view paragraph) {
  std::string buffer;
  std::size_t cursor = 0;
  while (true) {
    const std::size_t run = find_start_tag(paragraph, "<w:t", cursor);
    if (run == std::string_view::npos) break;
    // The ">" is searched from after "<w:t", so attributes such as xml:space are skipped. A run
    // with no ">" or no "</w:t>" ends the paragraph's text there.
    const std::size_t tag_end = paragraph.find('>', run + 4);
    if (tag_end == std::string_view::npos) break;
    const std::size_t close = paragraph.find("</w:t>", tag_end + 1);
    if (close == std::string_view::npos) break;
    append_decoded(buffer, paragraph.substr(tag_end + 1, close - tag_end - 1));
    cursor = close + 6;
  }
  return buffer;
}

struct ZipCloser {
  // The archive is only read, so it is closed by discarding rather than writing it back.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Why reading a part ended early: not at all, the folder's budget was spent, or a stop was asked for.
enum class Cut { none, budget, stopped };

// Reads "word/document.xml", counting what is unpacked against `unpacked_left` (none: no folder budget).
Result<std::string> read_document_part(const std::string& path, std::uint64_t* unpacked_left, Cut& cut,
                                       std::stop_token stop) {
  // Only budget and stop failures set `cut`. The scan treats every other failure as this one file
  // being unreadable and skips it.
  cut = Cut::none;
  int zip_error_code = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &zip_error_code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, zip_error_code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return fail(text);
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive.get(), std::string(kDocumentPart).c_str(), 0, &st) != 0) {
    return fail(zip_strerror(archive.get()));
  }
  // The encryption and size checks apply only when the archive states those fields. An unstated
  // packing method is refused outright.
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
    return fail("the document part is encrypted");
  }
  if (!(st.valid & ZIP_STAT_COMP_METHOD) ||
      (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)) {
    return fail("the document part is packed with an unsupported method");
  }
  if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxDocumentPartSize)
    return fail("the document part is too large");

  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), st.index, 0));
  if (!file) return fail(zip_strerror(archive.get()));
  // The stated size is not trusted: reading stops as soon as the unpacked data passes the limit. Reading goes
  // on to the end, where the reader checks the CRC-32.
  std::string content;
  // A 64 KiB chunk on the stack. The budget, the stop request and the size limit are each checked
  // once per chunk.
  char buffer[1 << 16];
  while (true) {
    const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
    if (n < 0) return fail(zip_file_strerror(file.get()));
    if (n == 0) break;
    if (stop.stop_requested()) {
      cut = Cut::stopped;
      return fail(kScanStopped);
    }
    if (unpacked_left) {
      // A chunk larger than what is left fails whole, even if part of it would have fit.
      if (std::uint64_t(n) > *unpacked_left) {
        cut = Cut::budget;
        return fail("the folder's budget is spent");
      }
      *unpacked_left -= std::uint64_t(n);
    }
    content.append(buffer, std::size_t(n));
    if (content.size() > kMaxDocumentPartSize) return fail("the document part is too large");
  }
  if (!utf8::is_valid(content)) return fail("the document part is not UTF-8");
  return content;
}

// The extension rule of the scan: the part after the last ".", four characters, "docx" in any letter case.
bool has_docx_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 is refused, so a file named just ".docx" is not taken.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = name.substr(dot + 1);
  if (ext.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    // Only ASCII letters are folded, so "Report.DocX" passes and "a.docx.bak" fails.
    const char c = ext[i] >= 'A' && ext[i] <= 'Z' ? char(ext[i] - 'A' + 'a') : ext[i];
    if (c != "docx"[i]) return false;
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::vector<std::string> extract_paragraphs(std::string_view xml, ScanBudget& budget, bool& within,
                                            std::stop_token stop) {
  std::vector<std::string> paragraphs;
  std::size_t cursor = 0;
  within = true;
  for (std::size_t seen = 0;; ++seen) {
    // The stop is looked at before the first paragraph and then once every 4096 paragraphs.
    if (seen % 4096 == 0 && stop.stop_requested()) {
      within = false;
      break;
    }
    const std::size_t start = find_start_tag(xml, "<w:p", cursor);
    if (start == std::string_view::npos) break;
    const std::size_t end = xml.find("</w:p>", start);
    if (end == std::string_view::npos) break;
    const std::string text = paragraph_text(xml.substr(start, end - start));
    cursor = end + 6;
    // Every paragraph found counts against the paragraph budget, blank ones included; only
    // non-blank ones count against text bytes. The check comes after parsing, so a budget of n
    // allows exactly n paragraphs.
    if (budget.paragraphs == 0) {
      within = false;
      break;
    }
    --budget.paragraphs;
    const std::string_view trimmed = unicode::trim_white_space(text);
    if (trimmed.empty()) continue;
    if (trimmed.size() > budget.text_bytes) {
      within = false;
      break;
    }
    budget.text_bytes -= trimmed.size();
    paragraphs.emplace_back(trimmed);
  }
  return paragraphs;
}

std::vector<std::string> extract_paragraphs(std::string_view xml) {
  // `within` can still turn false on a zero stop token's check only if a stop was asked for, which
  // an empty token never is. The result is returned either way.
  ScanBudget unlimited{SIZE_MAX, SIZE_MAX, UINT64_MAX};
  bool within = true;
  return extract_paragraphs(xml, unlimited, within);
}

Result<std::vector<std::string>> extract_docx_paragraphs(const std::string& path) {
  Cut cut = Cut::none;
  // No folder budget and an empty stop token: only the per-part size limit applies.
  auto xml = read_document_part(path, nullptr, cut, {});
  if (!xml) return Error{xml.error()};
  return extract_paragraphs(*xml);
}

std::string folder_too_large_text(const ScanBudget& budget) {
  // The limits are shown in whole MiB, rounded down by the shift.
  return "Thư mục quá lớn để quét: các tệp Word vượt quá giới hạn " +
         std::to_string(budget.unpacked_bytes >> 20) + " MiB dữ liệu giải nén, " +
         std::to_string(budget.text_bytes >> 20) + " MiB văn bản hoặc " + std::to_string(budget.paragraphs) +
         " đoạn văn.";
}

Result<std::vector<ScannedDocument>> scan_docx_folder(const std::string& dirPath, ScanBudget budget,
                                                      std::stop_token stop) {
  // `budget` is spent as files are read. The failure text is built from this untouched copy, so it
  // states the limits and not what was left.
  const ScanBudget limits = budget;
  fs::Kind kind = fs::Kind::missing;
  if (fs::real_file_system().status(dirPath, kind) != 0 || kind != fs::Kind::directory) {
    return fail("Thư mục không tồn tại.");
  }
  std::unique_ptr<DIR, DirCloser> dir(opendir(dirPath.c_str()));
  if (!dir) return fail("Không thể đọc thư mục: " + fs::failure_text(errno, fs::Access::read));

  std::vector<ScannedDocument> documents;
  while (true) {
    if (stop.stop_requested()) return fail(kScanStopped);
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (!entry) break;  // the end, or a listing that cannot go on: what was found so far counts
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = fs::join(dirPath, name);
    if (fs::real_file_system().status(full, kind) != 0 || kind != fs::Kind::file) continue;
    if (!has_docx_extension(name)) continue;
    // A name that is not valid UTF-8 is shown as "document.docx", so several documents can share
    // that name.
    const std::string shown = utf8::is_valid(name) ? name : "document.docx";
    // Names starting with "~$" are skipped. The test runs on the shown name, so a non-UTF-8 name
    // is never skipped here.
    if (shown.rfind("~$", 0) == 0) continue;
    Cut cut = Cut::none;
    auto xml = read_document_part(full, &budget.unpacked_bytes, cut, stop);
    if (cut == Cut::stopped) return fail(kScanStopped);
    if (cut == Cut::budget) return fail(folder_too_large_text(limits));
    if (!xml) continue;
    bool within = true;
    auto paragraphs = extract_paragraphs(*xml, budget, within, stop);
    // A stop makes extract_paragraphs end with `within` false. Checking the stop first keeps that
    // from being reported as a folder that is too large.
    if (stop.stop_requested()) return fail(kScanStopped);
    if (!within) return fail(folder_too_large_text(limits));
    documents.push_back({shown, std::move(paragraphs)});
  }
  // Names are compared byte by byte, so "B.docx" sorts before "a.docx". The sort is stable, so
  // equal names keep their listing order.
  std::stable_sort(
      documents.begin(), documents.end(),
      [](const ScannedDocument& a, const ScannedDocument& b) { return a.fileName < b.fileName; });
  return documents;
}

}  // namespace quenlar::docx_scanner
