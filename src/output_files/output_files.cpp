#include "output_files/output_files.h"

#include "common/base64.h"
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
      return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
  }
}

std::string format(std::string_view phrase, const std::string& detail) {
  std::string out(phrase);
  out += ": ";
  out += detail;
  return out;
}

}  // namespace

std::string sanitize_file_name(std::string_view name) {
  std::string replaced;
  replaced.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    const std::size_t start = pos;
    const long cp = utf8::decode_one(name, pos);
    if (cp >= 0 && is_reserved(static_cast<char32_t>(cp))) {
      replaced += '_';
    } else {
      replaced.append(name.substr(start, pos - start));
    }
  }
  std::string_view rest = unicode::trim_white_space(replaced);
  while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
  return rest.empty() ? std::string("BoHoSo") : std::string(rest);
}

int write_whole_file(const std::string& path, std::string_view bytes) {
  fs::FileSystem& files = fs::real_file_system();
  int fd = -1;
  if (const int err = files.open_write(path, false, fd)) return err;
  const int write_err = files.write_all(fd, bytes);
  const int close_err = files.close(fd);
  return write_err ? write_err : close_err;
}

std::string_view extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot + 1);
}

Result<std::string> write_scratch_copy(std::string_view base64Data, const std::string& fileName,
                                       std::string_view folder, const ScratchCopyTexts& texts) {
  auto bytes = base64::decode_strict(base64Data);
  if (!bytes) return fail(format(texts.bad_data, bytes.error()));
  auto dir = scratch::sub_folder(folder);
  if (!dir) return fail(format(texts.no_folder, dir.error()));
  const std::string path = fs::join(*dir, sanitize_file_name(fileName));
  if (const int err = write_whole_file(path, *bytes))
    return fail(format(texts.not_written, fs::error_text(err)));
  return path;
}

Result<std::string> save_binary_file(const std::string& path, std::string_view base64Data) {
  auto bytes = base64::decode_strict(base64Data);
  if (!bytes) return fail(format("Dữ liệu tệp không hợp lệ", bytes.error()));
  const std::string parent = fs::parent_of(path);
  if (const int err = fs::create_directories(fs::real_file_system(), parent, 0777)) {
    return fail(format("Không tạo được thư mục đích", fs::error_text(err)));
  }
  if (const int err = write_whole_file(path, *bytes)) {
    return fail(format("Không thể lưu tệp", fs::error_text(err)));
  }
  return path;
}

Result<BundleResult> save_bundle_files(const std::string& dirPath,
                                       const std::optional<std::string>& folderName,
                                       const std::vector<BundleFileInput>& files, bool alsoPdf, bool keepDocx,
                                       const PdfConverter& convert) {
  std::string output_dir = dirPath;
  if (folderName && !unicode::is_blank(*folderName))
    output_dir = fs::join(dirPath, sanitize_file_name(*folderName));
  if (const int err = fs::create_directories(fs::real_file_system(), output_dir, 0777)) {
    return fail(format("Không thể tạo thư mục xuất", fs::error_text(err)));
  }

  BundleResult result;
  result.outputDir = utf8::to_valid(output_dir);
  std::vector<ConversionPair> conversions;
  for (const BundleFileInput& file : files) {
    const std::string target = fs::join(output_dir, sanitize_file_name(file.fileName));
    auto bytes = base64::decode_strict(file.base64Data);
    if (!bytes) return fail("Lỗi giải mã tệp " + file.fileName + ": " + bytes.error());
    if (const int err = write_whole_file(target, *bytes)) {
      return fail("Không thể ghi tệp " + file.fileName + ": " + fs::error_text(err));
    }
    if (alsoPdf && extension_of(target) == "docx") {
      conversions.push_back({target, target.substr(0, target.size() - 4) + "pdf"});
    }
    result.docxPaths.push_back(utf8::to_valid(target));
  }

  if (alsoPdf && !conversions.empty()) {
    if (auto converted = convert(conversions); !converted) {
      result.pdfWarnings.push_back(converted.error());
      return result;
    }
    fs::FileSystem& disk = fs::real_file_system();
    std::vector<std::string> kept;  // Word files that must stay because their PDF is missing
    for (const ConversionPair& pair : conversions) {
      fs::Kind kind = fs::Kind::missing;
      const bool pdf_exists = disk.status(pair.pdf, kind) == 0 && kind == fs::Kind::file;
      if (pdf_exists) {
        result.pdfPaths.push_back(utf8::to_valid(pair.pdf));
        if (!keepDocx) disk.remove(pair.docx);
      } else {
        kept.push_back(utf8::to_valid(pair.docx));
      }
    }
    if (!keepDocx) result.docxPaths = std::move(kept);
  }
  return result;
}

}  // namespace quenlar::output_files
