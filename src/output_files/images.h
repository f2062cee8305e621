#pragma once
// Image files the user picked, as the data URLs in which the workspace keeps every image.
#include <string>
#include <string_view>

#include "common/fs_seam.h"
#include "common/result.h"

namespace quenlar::output_files {

// The media type that the extension of `path` names: JPEG, WebP and GIF by their extensions (any letter
// case), PNG for everything else. The content is not looked at.
std::string_view image_media_type(std::string_view path);

// The largest image file that is read: the workspace keeps every image inline, so a photograph straight from
// a camera is about the most that belongs there.
inline constexpr std::size_t kImageLimit = 32 * fs::kMiB;

// True when the first bytes are those of a PNG, JPEG, GIF, WebP or BMP picture.
bool looks_like_picture(std::string_view bytes);

// "data:<type>;base64,<content>" of the whole file, which must be a picture by its first bytes; the type
// still follows the extension.
Result<std::string> read_image_as_data_url(const std::string& path);

}  // namespace quenlar::output_files
