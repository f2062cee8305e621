/*
 * Reads a picture file into a data URL. The size cap and the check of the first bytes come before
 * base64 encoding. The media type in the URL comes from the extension alone, so a PNG file named
 * ".jpg" is labelled image/jpeg.
 */
#include "output_files/images.h"

#include "common/base64.h"
#include "common/failure_text.h"
#include "common/fs_seam.h"

namespace quenlar::output_files {

std::string_view image_media_type(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  std::string ext;
  // A leading dot (".hidden") or ".." gives no extension, and the extension is lower-cased:
  // "Photo.JPG" gives "jpg".
  if (last != ".." && dot != std::string_view::npos && dot != 0) {
    for (char c : last.substr(dot + 1)) ext += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "gif") return "image/gif";
  return "image/png";
}

bool looks_like_picture(std::string_view bytes) {
  const auto at = [&](std::size_t offset, std::string_view magic) {
    return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
  };
  if (at(0, "\x89PNG\r\n\x1A\n") || at(0, "\xFF\xD8\xFF") || at(0, "GIF87a") || at(0, "GIF89a")) return true;
  if (at(0, "RIFF") && at(8, "WEBP")) return true;
  // A bitmap: "BM", then after the file header the size of one of the known info headers.
  if (at(0, "BM") && bytes.size() >= 18) {
    // The info-header size is a little-endian 32-bit value at offset 14, which is why 18 bytes are
    // required. The top byte is widened to unsigned long before its shift so that it cannot land
    // in the sign bit of an int.
    const auto header = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8 |
                        static_cast<unsigned char>(bytes[16]) << 16 |
                        static_cast<unsigned long>(static_cast<unsigned char>(bytes[17])) << 24;
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
           header == 124;
  }
  return false;
}

Result<std::string> read_image_as_data_url(const std::string& path) {
  std::string bytes;
  // The read is bounded by kImageLimit, and any error code is turned into text together with that
  // limit.
  if (const int err = fs::real_file_system().read_file(path, bytes, kImageLimit)) {
    return fail("Không thể đọc tệp ảnh: " + fs::read_failure_text(err, kImageLimit));
  }
  if (!looks_like_picture(bytes))
    return fail("Không thể đọc tệp ảnh: the file is not a PNG, JPEG, GIF, WebP or BMP picture");
  std::string url = "data:";
  url += image_media_type(path);
  url += ";base64,";
  url += base64::encode(bytes);
  return url;
}

}  // namespace quenlar::output_files
