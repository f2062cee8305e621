#pragma once
// Update addresses: a user-given endpoint becomes the manifest's address; manifest and installer addresses
// are parsed by curl's URL API.
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::updater_ops {

// The text trimmed of white space; kept when it ends in ".json" (letter case counts), else stripped of every
// trailing "/" and given "/latest.json". Returns the address as the URL parser writes it. Fails with
// "Đường dẫn cập nhật không hợp lệ (…): reason" when it does not parse, and with
// "Đường dẫn cập nhật phải bắt đầu bằng https:// hoặc http://" for any scheme but those two.
Result<std::string> normalize_update_endpoint(std::string_view text);

// The address as the URL parser writes it when it is an absolute https address with a host; else an English
// reason.
Result<std::string> parse_https_url(std::string_view text);

}  // namespace quenlar::updater_ops
