/*
 * Runs one https GET through libcurl, handing each body piece to the caller's handler and turning
 * every way the transfer can end into one English reason. fetch sets up a fresh easy handle and
 * points the write and progress callbacks at a Transfer on its own stack. It then runs
 * curl_easy_perform. The callbacks record in Transfer::reason why they ended the transfer, and
 * fetch prefers that reason over curl's own error text. fetch_text is fetch with a handler that
 * gathers the body into one string.
 */
#include "updater_ops/http.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>
#include <new>

namespace quenlar::updater_ops {

namespace {

constexpr long kMaxRedirects = 5;
// Given to curl as CURLOPT_BUFFERSIZE, the receive buffer size asked of curl (512 KiB).
constexpr long kReadBuffer = 512 * 1024;

// The state that fetch shares with on_write and on_progress. It lives only for the call to
// curl_easy_perform, and its pointers own nothing.
struct Transfer {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  const PieceHandler* on_piece = nullptr;
  std::stop_token stop;
  std::uint64_t received = 0;
  std::string reason;  // set when we ended the transfer ourselves
};

bool success_status(long status) { return status >= 200 && status < 300; }

std::string status_text(long status) {
  return "the server answered with HTTP status " + std::to_string(status);
}

std::string too_large(const HttpRequest& r) {
  return r.what + " is larger than " + std::to_string(r.max_bytes) + " bytes";
}

// Any return value other than n makes curl abort the transfer. fetch then reports the reason left
// in t->reason rather than curl's write error.
size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // A body that does not come with a success status is never taken for the answer.
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  if (!success_status(status)) {
    t->reason = status_text(status);
    return 0;
  }
  // The count runs across all pieces, and a max_bytes of 0 means no cap. With a cap of 1000 and
  // two pieces of 600, the total of 1200 is refused at the second piece, before the handler sees
  // it.
  t->received += n;
  if (t->request->max_bytes != 0 && t->received > t->request->max_bytes) {
    t->reason = too_large(*t->request);
    return 0;
  }
  // curl reports -1 when no length was announced, so any negative value becomes nullopt.
  curl_off_t length = -1;
  curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  const std::optional<std::uint64_t> announced =
      length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt;
  // Nothing may be thrown through curl.
  try {
    if (!(*t->on_piece)(std::string_view(data, n), announced, t->reason)) return 0;
  } catch (const std::bad_alloc&) {
    t->reason = "out of memory";
    return 0;
  } catch (const std::exception& e) {
    t->reason = e.what();
    return 0;
  }
  return n;
}

// curl calls this periodically during the transfer, and a nonzero return aborts it. A stop request
// is therefore noticed even while no data arrives.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->stop.stop_requested()) {
    t->reason = "the program is closing";
    return 1;
  }
  return 0;
}

// call_once runs curl_global_init once, however many threads fetch at the same time.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

Status fetch(const HttpRequest& request, const PieceHandler& on_piece, std::stop_token stop) {
  global_init();
  // The handle is freed through CurlDeleter on every return path.
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) return fail("the network library could not be started");
  CURL* c = handle.get();
  Transfer t{c, &request, &on_piece, stop, 0, {}};
  // curl writes detail here on failure. Zeroing the buffer first lets errors[0] tell whether curl
  // wrote anything.
  char errors[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Both the first request and every redirect are limited to https, so an http address fails
  // instead of being fetched.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // TLS 1.2 is the lowest version accepted.
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  if (!request.ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, request.ca_file.c_str());
    // With a CA file given, CAPATH is cleared so that only that file's authorities are used.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, request.total_timeout_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_bytes_per_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.low_speed_time_s);
  if (request.max_bytes != 0)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kReadBuffer);
  // Keeps curl from using signals for its timeouts, which matters when fetch runs on a thread
  // other than the main one.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "QuenlarStudio-Updater");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // The progress callback is called only when NOPROGRESS is 0, so without this line a stop request
  // would go unseen during a transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

  // Stop is checked once before starting; after that, on_progress watches for it.
  if (stop.stop_requested()) return fail("the program is closing");
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    // A reason set by a callback wins, because curl's code would then only say that a callback
    // ended the transfer.
    if (!t.reason.empty()) return fail(t.reason);
    if (rc == CURLE_FILESIZE_EXCEEDED) return fail(too_large(request));
    return fail(errors[0] ? std::string(errors) : std::string(curl_easy_strerror(rc)));
  }
  // A non-2xx answer with an empty body never reaches on_write. Without this check, an empty 404
  // would count as a success.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (!success_status(status)) return fail(status_text(status));
  return ok_status();
}

Result<std::string> fetch_text(const HttpRequest& request, std::stop_token stop) {
  std::string body;
  // This handler never refuses a piece, so the only size limit is request.max_bytes.
  const PieceHandler append = [&body](std::string_view piece, std::optional<std::uint64_t>, std::string&) {
    body.append(piece);
    return true;
  };
  if (auto status = fetch(request, append, stop); !status) return Error{status.error()};
  return body;
}

}  // namespace quenlar::updater_ops
