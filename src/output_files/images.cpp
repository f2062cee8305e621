#include "output_files/images.h"

#include "common/base64.h"
#include "common/fs_seam.h"

namespace quenlar::output_files {

std::string_view image_media_type(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  std::string ext;
  if (last != ".." && dot != std::string_view::npos && dot != 0) {
    for (char c : last.substr(dot + 1)) ext += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "gif") return "image/gif";
  return "image/png";
}

Result<std::string> read_image_as_data_url(const std::string& path) {
  std::string bytes;
  if (const int err = fs::real_file_system().read_file(path, bytes, kImageLimit)) {
    return fail("Không thể đọc tệp ảnh: " + fs::read_error_text(err, kImageLimit));
  }
  std::string url = "data:";
  url += image_media_type(path);
  url += ";base64,";
  url += base64::encode(bytes);
  return url;
}

}  // namespace quenlar::output_files
