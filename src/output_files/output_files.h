#pragma once
// Files the page hands over as Base64: one file at a path from the save dialog, or a document set in a
// folder, optionally turned into PDF. Also the one sanitiser for file and folder names that come from the
// page.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_records.h"
#include "common/fs_seam.h"
#include "common/result.h"

namespace quenlar::output_files {

// The longest name a folder entry can have, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// A name from the page made safe to join to a folder: never empty, never dots only, no path separator, no
// reserved or control character, no bidirectional or zero-width mark, and at most kMaxNameBytes long (cut on
// a character boundary, keeping a short extension).
std::string sanitize_file_name(std::string_view name);
// The same for a folder's name, which has no extension to keep.
std::string sanitize_folder_name(std::string_view name);

// One Word file and the PDF file to make from it.
struct ConversionPair {
  std::string docx;
  std::string pdf;
};
// Converts every pair in one office run; fails with the run's error text when any document failed.
using PdfConverter = std::function<Status(const std::vector<ConversionPair>&)>;

// Writes the whole of `bytes` to `path`, creating or replacing the file through a temporary file beside it,
// so a failure leaves any earlier file whole and a link at `path` is replaced rather than written through.
// Returns 0 or an errno value.
int write_whole_file(const std::string& path, std::string_view bytes, fs::FileSystem& disk);

// `path` with the extension of its last component: "" when that component has no ".", or only a leading one.
std::string_view extension_of(std::string_view path);

// The texts of the three ways writing a private copy can fail; each is followed by ": " and the reason.
struct ScratchCopyTexts {
  std::string_view bad_data, no_folder, not_written;
};
// Decodes the page's Base64 and writes it as `fileName` (sanitised) into the private scratch folder `folder`;
// replies the copy's path.
Result<std::string> write_scratch_copy(std::string_view base64Data, const std::string& fileName,
                                       std::string_view folder, const ScratchCopyTexts& texts);

Result<std::string> save_binary_file(const std::string& path, std::string_view base64Data,
                                     fs::FileSystem& disk = fs::real_file_system());

// Names that clean up to the same file name are kept apart as "x.docx", "x (2).docx". The reply lists what is
// on disk: every PDF this conversion made, also when the conversion of another file failed (its error is the
// warning), and the written files except the Word files deleted because their PDF exists.
Result<BundleResult> save_bundle_files(const std::string& dirPath,
                                       const std::optional<std::string>& folderName,
                                       const std::vector<BundleFileInput>& files, bool alsoPdf, bool keepDocx,
                                       const PdfConverter& convert,
                                       fs::FileSystem& disk = fs::real_file_system());

}  // namespace quenlar::output_files
