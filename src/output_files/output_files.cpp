/*
 * Turns names given by the user into single path components and writes base64-decoded data to disk
 * through write_file_atomically. clean_name replaces reserved characters with '_', drops invisible
 * controls and trims white space and dots. Names longer than kMaxNameBytes are then cut by
 * join_within_limit, which keeps a short extension. save_bundle_files decodes every file, writes
 * each under a distinct name into one folder, hands the Word files to the converter and reports
 * only the PDFs that really appeared.
 */
#include "output_files/output_files.h"

#include <set>

#include "common/atomic_file_write.h"
#include "common/base64.h"
#include "common/failure_text.h"
#include "common/fs_seam.h"
#include "common/scratch_folder.h"
#include "common/unicode_white_space.h"
#include "common/utf8.h"

namespace quenlar::output_files {

namespace {

bool is_reserved(char32_t cp) {
  switch (cp) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
      return true;
    default:
      // Besides the marks above, the C0 controls, DEL and the C1 controls are also replaced.
      return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
  }
}

// Characters that change how a name reads without showing themselves: the bidirectional marks, embeddings,
// overrides and isolates, and the zero-width characters.
bool is_invisible_control(char32_t cp) {
  return cp == 0x061C || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// A longer ending is not taken for an extension worth keeping when a name is cut.
constexpr std::size_t kMaxKeptExtensionBytes = 16;

std::string_view trim_end_of_name(std::string_view name) {
  while (!name.empty()) {
    // The loop repeats because removing a dot can expose white space, and the reverse: "a . ."
    // ends as "a".
    const std::string_view trimmed = unicode::trim_white_space(name);
    // trim_white_space also trims the front, which holds no white space here.
    name = name.substr(0, trimmed.empty() ? 0 : trimmed.data() - name.data() + trimmed.size());
    if (name.empty() || name.back() != '.') break;
    name.remove_suffix(1);
  }
  return name;
}

// `stem` + `tail` + ("." + `ext` when there is one), the stem cut on a character boundary so that the whole
// fits kMaxNameBytes.
std::string join_within_limit(std::string_view stem, std::string_view tail, std::string_view ext) {
  const std::size_t fixed = tail.size() + (ext.empty() ? 0 : ext.size() + 1);
  // The stem is cut to the bytes left after the tail and the extension, without splitting a UTF-8
  // character. Its end is then trimmed of white space and dots.
  if (stem.size() + fixed > kMaxNameBytes)
    stem = trim_end_of_name(utf8::prefix_within(stem, kMaxNameBytes - fixed));
  // A stem that trims away entirely falls back to the same default name that clean_name uses.
  std::string out(stem.empty() ? std::string_view("BoHoSo") : stem);
  out += tail;
  if (!ext.empty()) {
    out += '.';
    out += ext;
  }
  return out;
}

// The ending kept when a name is cut: its extension, when it is a short one.
std::string_view kept_extension(std::string_view name) {
  const std::string_view ext = extension_of(name);
  // An ending longer than 16 bytes counts as part of the stem, so "report.averyveryverylongsuffix"
  // is cut as a whole.
  return ext.size() <= kMaxKeptExtensionBytes ? ext : std::string_view();
}

std::string_view stem_of(std::string_view name, std::string_view ext) {
  // The extension is a suffix of name, so the stem is everything before the dot that precedes it.
  return ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
}

std::string format(std::string_view phrase, const std::string& detail) {
  std::string out(phrase);
  out += ": ";
  out += detail;
  return out;
}

}  // namespace

namespace {

std::string clean_name(std::string_view name) {
  std::string replaced;
  replaced.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    const std::size_t start = pos;
    // decode_one moves pos past one character. A negative result marks bytes that are not valid
    // UTF-8, and the else branch copies them as they are.
    const long cp = utf8::decode_one(name, pos);
    if (cp >= 0 && is_reserved(static_cast<char32_t>(cp))) {
      replaced += '_';
    } else if (cp >= 0 && is_invisible_control(static_cast<char32_t>(cp))) {
      // Invisible controls are dropped with no replacement, so "a", U+200B, "b" becomes "ab".
      continue;
    } else {
      replaced.append(name.substr(start, pos - start));
    }
  }
  // White space is trimmed once, then dots at both ends: "  ..notes.txt. " becomes "notes.txt". A
  // name made only of dots or spaces gets the default.
  std::string_view rest = unicode::trim_white_space(replaced);
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
  return rest.empty() ? std::string("BoHoSo") : std::string(rest);
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  const std::string clean = clean_name(name);
  // A cleaned name that fits is returned whole; only longer names are cut, keeping a short
  // extension.
  if (clean.size() <= kMaxNameBytes) return clean;
  const std::string_view ext = kept_extension(clean);
  return join_within_limit(stem_of(clean, ext), "", ext);
}

std::string sanitize_folder_name(std::string_view name) {
  const std::string clean = clean_name(name);
  if (clean.size() <= kMaxNameBytes) return clean;
  return join_within_limit(clean, "", "");
}

int write_whole_file(const std::string& path, std::string_view bytes, fs::FileSystem& disk) {
  return fs::write_file_atomically(disk, path, bytes);
}

std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  // No dot, or only a leading dot as in ".profile", gives no extension. "a.tar.gz" gives "gz", and
  // "a." gives an empty view.
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

Result<std::string> write_scratch_copy(std::string_view base64Data, const std::string& fileName,
                                       std::string_view folder, const ScratchCopyTexts& texts) {
  auto bytes = base64::decode_strict(base64Data);
  if (!bytes) return fail(format(texts.bad_data, bytes.error()));
  auto dir = scratch::sub_folder(folder);
  if (!dir) return fail(format(texts.no_folder, dir.error()));
  // The sanitized name holds no '/' and is never "." or "..", so the file lands directly in the
  // scratch sub-folder.
  const std::string path = fs::join(*dir, sanitize_file_name(fileName));
  if (const int err = write_whole_file(path, *bytes, fs::real_file_system()))
    return fail(format(texts.not_written, fs::failure_text(err, fs::Access::write)));
  return path;
}

Result<std::string> save_binary_file(const std::string& path, std::string_view base64Data,
                                     fs::FileSystem& disk) {
  auto bytes = base64::decode_strict(base64Data);
  if (!bytes) return fail(format("Dữ liệu tệp không hợp lệ", bytes.error()));
  const std::string parent = fs::parent_of(path);
  // Missing parent folders are created first; the 0777 mode is reduced by the process umask.
  if (const int err = fs::create_directories(disk, parent, 0777)) {
    return fail(format("Không tạo được thư mục đích", fs::failure_text(err, fs::Access::write)));
  }
  if (const int err = write_whole_file(path, *bytes, disk)) {
    return fail(format("Không thể lưu tệp", fs::failure_text(err, fs::Access::write)));
  }
  return path;
}

namespace {

// `name`, or "stem (n).ext" with the smallest n from 2 that no earlier file of the set took.
std::string distinct_name(const std::string& name, std::set<std::string>& taken) {
  // The first use of a name keeps it unchanged. Later copies get " (2)", " (3)" and so on before
  // the kept extension, so a third "a.docx" becomes "a (3).docx".
  if (taken.insert(name).second) return name;
  const std::string_view ext = kept_extension(name);
  const std::string_view stem = stem_of(name, ext);
  for (std::size_t n = 2;; ++n) {
    // The stem may be cut so that the numbered suffix still fits the name limit.
    std::string candidate = join_within_limit(stem, " (" + std::to_string(n) + ")", ext);
    if (taken.insert(candidate).second) return candidate;
  }
}

// What tells one file at a path from another later put there: a converted PDF is always a new file.
std::optional<fs::FileId> regular_file_id(const std::string& path) {
  auto id = fs::file_id(path);
  // Anything other than an existing regular file counts as no PDF.
  if (!id || !id->regular) return std::nullopt;
  return id;
}

}  // namespace

Result<BundleResult> save_bundle_files(const std::string& dirPath,
                                       const std::optional<std::string>& folderName,
                                       const std::vector<BundleFileInput>& files, bool alsoPdf, bool keepDocx,
                                       const PdfConverter& convert, fs::FileSystem& disk) {
  // Every file is decoded before anything is written, so bad data leaves the disk as it was.
  std::vector<std::string> contents;
  contents.reserve(files.size());
  for (const BundleFileInput& file : files) {
    auto bytes = base64::decode_strict(file.base64Data);
    if (!bytes) return fail("Lỗi giải mã tệp " + utf8::shorten(file.fileName) + ": " + bytes.error());
    contents.push_back(std::move(*bytes));
  }

  std::string output_dir = dirPath;
  // A missing or blank folder name writes the files straight into dirPath.
  if (folderName && !unicode::is_blank(*folderName))
    output_dir = fs::join(dirPath, sanitize_folder_name(*folderName));
  if (const int err = fs::create_directories(disk, output_dir, 0777)) {
    return fail(format("Không thể tạo thư mục xuất", fs::failure_text(err, fs::Access::write)));
  }

  BundleResult result;
  result.outputDir = utf8::to_valid(output_dir);
  std::vector<std::string> written;
  std::vector<ConversionPair> conversions;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string target =
        fs::join(output_dir, distinct_name(sanitize_file_name(files[i].fileName), taken));
    if (const int err = write_whole_file(target, contents[i], disk)) {
      // Returns at the first failed write; files written before it stay on disk and are not
      // reported.
      return fail("Không thể ghi tệp " + utf8::shorten(files[i].fileName) + ": " +
                  fs::failure_text(err, fs::Access::write));
    }
    // Swapping with an empty string frees each file's decoded bytes as soon as they are on disk.
    std::string().swap(contents[i]);
    // Only names ending in lower-case "docx" are converted. The PDF path replaces those last four
    // bytes, so "a (2).docx" pairs with "a (2).pdf".
    if (alsoPdf && extension_of(target) == "docx") {
      conversions.push_back({target, target.substr(0, target.size() - 4) + "pdf"});
    }
    written.push_back(target);
  }

  std::set<std::string> deleted;
  if (alsoPdf && !conversions.empty()) {
    // A PDF that was there before and is still the same file was not made by this conversion.
    std::vector<std::optional<fs::FileId>> before;
    for (const ConversionPair& pair : conversions) before.push_back(regular_file_id(pair.pdf));
    // A converter failure is only a warning; each pair is then judged by what is on disk.
    if (auto converted = convert(conversions); !converted) result.pdfWarnings.push_back(converted.error());
    for (std::size_t k = 0; k < conversions.size(); ++k) {
      const auto after = regular_file_id(conversions[k].pdf);
      // A pair counts only when a regular file now exists at the PDF path and has an id different
      // from the one recorded before. An old PDF is therefore neither reported nor a reason to
      // delete its Word file.
      if (!after || (before[k] && *before[k] == *after)) continue;
      result.pdfPaths.push_back(utf8::to_valid(conversions[k].pdf));
      // The Word file counts as deleted only when remove succeeded; otherwise it stays in
      // docxPaths.
      if (!keepDocx && disk.remove(conversions[k].docx) == 0) deleted.insert(conversions[k].docx);
    }
  }
  // Every written file that was not deleted is reported, including files that were never meant for
  // conversion.
  for (const std::string& path : written) {
    if (!deleted.count(path)) result.docxPaths.push_back(utf8::to_valid(path));
  }
  return result;
}

}  // namespace quenlar::output_files
