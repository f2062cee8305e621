#pragma once
// One https GET through libcurl: https only (also for every redirect), peer and host always verified, time
// limits and a size cap, a 2xx answer required, and a stop request that ends the transfer.
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/result.h"

namespace quenlar::updater_ops {

struct HttpRequest {
  std::string url;
  std::string ca_file;  // empty: the system's certificate authorities
  long connect_timeout_s = 15;
  long total_timeout_s = 0;        // 0: none
  long low_speed_bytes_per_s = 0;  // with low_speed_time_s: abort when slower for that long
  long low_speed_time_s = 0;
  std::uint64_t max_bytes = 0;
  std::string what;  // "the manifest", "the installer": names the body in a size refusal
};

// Called for each piece of the body as it arrives, with the length the server announced (Content-Length), if
// any. Returning false ends the transfer; `fetch` then fails with the reason the callback left.
using PieceHandler =
    std::function<bool(std::string_view piece, std::optional<std::uint64_t> announced, std::string& reason)>;

// Fails with an English reason: curl's own text, "the server answered with HTTP status N", the size refusal,
// or "the program is closing" after a stop request.
Status fetch(const HttpRequest& request, const PieceHandler& on_piece, std::stop_token stop);

// The whole body as text (the manifest).
Result<std::string> fetch_text(const HttpRequest& request, std::stop_token stop);

}  // namespace quenlar::updater_ops
