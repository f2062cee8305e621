#pragma once
// The program's one command handler: named commands, arguments decoded by name, one reply each.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "updater_ops/workers.h"

namespace quenlar::dispatcher {

// One answer to the page: a JSON value, or an error text passed on unchanged.
// `value` keeps the member order of reply records (a BundleResult lists outputDir first); use envelope() for
// the text sent to the page rather than copying `value` into an unordered nlohmann::json.
struct Reply {
  bool ok = true;
  nlohmann::ordered_json value;  // when ok
  std::string error;             // when not ok

  static Reply success(nlohmann::ordered_json v) { return Reply{true, std::move(v), {}}; }
  static Reply failure(std::string text) { return Reply{false, nullptr, std::move(text)}; }

  // The compact envelope {"ok":true,"value":…} or {"ok":false,"error":"…"}. Ill-formed UTF-8 in a text
  // becomes U+FFFD instead of failing. When the envelope cannot be built (no memory for a huge reply), the
  // kReplyTooLargeEnvelope instead, so the call is still answered.
  std::string envelope() const {
    try {
      return build_envelope();
    } catch (...) {
      return std::string(kReplyTooLargeEnvelope);
    }
  }

  static constexpr std::string_view kReplyTooLargeEnvelope =
      R"({"ok":false,"error":"Không đủ bộ nhớ để gửi kết quả của lệnh."})";

 private:
  std::string build_envelope() const {
    nlohmann::ordered_json out;
    out["ok"] = ok;
    if (ok) {
      out["value"] = value;
    } else {
      out["error"] = error;
    }
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
};

// Asks the Word-folder scan to end at once, the running one and every later one; for the program's close.
void stop_long_commands();

// The failure of a command that ran out of memory.
std::string out_of_memory_text(std::string_view command);

// Answers a call exactly once; may be called from any thread (the web-view layer posts it to the main
// thread).
using Responder = std::function<void(Reply)>;
// Sends a named event with a JSON payload to the page (members in their order); may be called from any
// thread.
using EventEmitter = updater_ops::EventEmitter;

// True for the two update commands, which run on worker threads and answer later.
bool is_async_command(std::string_view name);
// True for the workspace storage commands (data folder, workspace file, backups, version), which keep their
// own order on a lane of their own.
bool is_storage_command(std::string_view name);

// Handles one call. Returns false, without answering, when the name is none of the table's (exact,
// case-sensitive match); the caller then answers with its not-found text. Synchronous commands answer before
// this returns; the update commands run on a thread of `updates` (the app's; none: the process's own) and
// answer from it, or at once when those workers are stopping.
bool dispatch_command(std::string_view name, const nlohmann::json& args, const Responder& respond,
                      const EventEmitter& emit, updater_ops::UpdateWorkers* updates = nullptr);

}  // namespace quenlar::dispatcher
