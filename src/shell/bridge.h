#pragma once
// The page's side of the host, as far as it can be handled without a display: the injected bridge script, the
// per-run key, the checks every call passes, the reply envelope, the layer's own commands and their
// arguments.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "common/result.h"
#include "dispatcher/args.h"
#include "dispatcher/dispatcher.h"

namespace quenlar::bridge {

// Name of the WebKit script message handler that carries every call.
inline constexpr std::string_view kHandlerName = "quenlar";

// The commands of the web-view layer the page may call; every other name with ":" is refused.
inline constexpr std::string_view kPermittedLayerCommands[] = {
    "dialog:open", "dialog:save", "dialog:message", "shell:open", "event:listen", "event:unlisten",
};

// A fresh random per-run key (64 hex digits, libsodium).
std::string generate_key();
// Constant-time comparison of the key a call carries with the run's key.
bool key_matches(std::string_view expected, std::string_view given);

// The script injected before any page script: defines the frozen window.__QUENLAR_HOST__ and the link-click
// listener, with the key spliced in.
std::string bridge_script(std::string_view key);
// The script that hands one event to the page's listeners.
std::string emit_script(std::string_view name, const nlohmann::ordered_json& payload);
// A JavaScript string literal holding exactly this text (ill-formed UTF-8 becomes U+FFFD).
std::string js_string_literal(std::string_view text);
// The script that answers the page's call `id` with its envelope.
std::string settle_script(std::uint64_t id, std::string_view envelope);
// The script that answers the page's call `id` with this reply: a successful text as the text itself, any
// other reply as its envelope. When the script cannot be built (no memory for a huge reply), a failure
// instead.
std::string reply_script(std::uint64_t id, const dispatcher::Reply& reply);
// The script that answers the page's call `id` with this text as its value.
std::string text_reply_script(std::uint64_t id, std::string_view text);
// The smallest successful text answer that goes to the program's extension in the web process as bytes.
inline constexpr std::size_t kMessageTextBytes = std::size_t{1} << 16;
// The text of a reply that travels as bytes instead of as a script: a successful text of at least
// kMessageTextBytes that is well-formed UTF-8 without NUL, which the extension turns into the very string the
// script would give; null for every other reply.
std::string* message_text(dispatcher::Reply& reply);
// The largest call number the bridge uses: the largest integer a page number holds exactly.
inline constexpr std::uint64_t kMaxCallId = (std::uint64_t{1} << 53) - 1;
// The host's request to run the page's close hook; the body of an async function, resolves when it is done.
inline constexpr std::string_view kBeforeCloseScript =
    "const host = window.__QUENLAR_HOST__; if (host && host.__close) await host.__close(); return true;";

// True for addresses of the page's own origin, the only ones the web view may show.
bool is_own_page_uri(std::string_view uri);
// Where the web view may go: its own origin, and the empty documents of frames (about:blank, about:srcdoc).
bool may_navigate_to(std::string_view uri);
// True for the links handed to the default program: http, https, mailto, tel.
bool is_external_link(std::string_view uri);

// Texts of the layer's own refusals.
std::string not_found_text(std::string_view cmd);
std::string permission_text(std::string_view cmd);
std::string refused_caller_text();
std::string malformed_arguments_text(std::string_view reason);

// The reply envelope the bridge script unpacks: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
std::string envelope(const dispatcher::Reply& reply);

// One checked call of the page.
struct Call {
  std::string cmd;
  nlohmann::json args;
  std::uint64_t id = 0;  // the bridge's number of the call, under which it is answered
};
struct LayerCall : Call {};
struct ProgramCall : Call {};
struct Refusal {
  std::string text;
};
using Route = std::variant<ProgramCall, LayerCall, Refusal>;

// Decides what becomes of one posted message: refused (not from the page, bad key, no call number, malformed,
// a layer command outside the permitted list), a layer command, or a program command for the dispatcher.
Route route_call(std::string_view message, std::string_view expected_key, bool from_own_page);

// Arguments of the layer commands, read by the same reader as the program's commands.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};
// `filters`: absent or null is none; otherwise a list of {name, extensions}.
bool read_arg(dispatcher::ArgReader& r, std::string_view key, std::vector<FileFilter>& out);

struct SaveDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  static constexpr auto fields() {
    using dispatcher::Field;
    return std::tuple{Field{"title", &SaveDialogOptions::title},
                      Field{"defaultPath", &SaveDialogOptions::default_path},
                      Field{"filters", &SaveDialogOptions::filters}};
  }
};
struct OpenDialogOptions : SaveDialogOptions {
  dispatcher::Flag directory;
  dispatcher::Flag multiple;  // accepted and ignored: one path is answered
  static constexpr auto fields() {
    using dispatcher::Field;
    return std::tuple_cat(SaveDialogOptions::fields(),
                          std::tuple{Field{"directory", &OpenDialogOptions::directory},
                                     Field{"multiple", &OpenDialogOptions::multiple}});
  }
};

enum class MessageKind { Info, Warning, Error };
// `kind`: "info" (also when absent or null), "warning" or "error".
bool read_arg(dispatcher::ArgReader& r, std::string_view key, MessageKind& out);
struct MessageOptions {
  std::string text;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::Info;
  static constexpr auto fields() {
    using dispatcher::Field;
    return std::tuple{Field{"text", &MessageOptions::text}, Field{"title", &MessageOptions::title},
                      Field{"kind", &MessageOptions::kind}};
  }
};

// shell:open: the link, refused unless it is an external link.
struct ShellOpenArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple{dispatcher::Field{"path", &ShellOpenArgs::path}}; }
  bool check(dispatcher::ArgReader& r) const;
};
// event:listen.
struct ListenArgs {
  std::string event;
  static constexpr auto fields() { return std::tuple{dispatcher::Field{"event", &ListenArgs::event}}; }
  bool check(dispatcher::ArgReader& r) const;
};
// event:unlisten.
struct UnlistenArgs {
  std::string event;
  std::uint32_t id = 0;
  static constexpr auto fields() {
    using dispatcher::Field;
    return std::tuple{Field{"event", &UnlistenArgs::event}, Field{"id", &UnlistenArgs::id}};
  }
  bool check(dispatcher::ArgReader& r) const;
};

// A case-insensitive file-chooser pattern for one extension ("docx" → "*.[dD][oO][cC][xX]"; "*" → "*").
std::string extension_pattern(std::string_view extension);

// Which events the page listens to; the host emits only those. Main thread only.
class EventListeners {
 public:
  std::uint32_t add(const std::string& event);
  bool remove(const std::string& event, std::uint32_t id);
  bool has(const std::string& event) const;
  void clear();  // a new page load starts without listeners

 private:
  std::uint32_t next_id_ = 1;
  std::map<std::uint32_t, std::string> by_id_;
};

}  // namespace quenlar::bridge
