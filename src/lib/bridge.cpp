/*
 * Holds the page-side bridge script and the host-side checks that every page call passes.
 * bridge_script puts the per-run key into the script, which posts each call as JSON with cmd, args
 * and key. route_call refuses calls from other pages or with a wrong key, and splits the rest into
 * program commands and permitted layer commands. The decode functions turn a layer command's
 * arguments into option structs, failing with texts built by argument_error_text. EventListeners
 * records listener ids per event name, and extension_pattern turns dialog filter extensions into
 * glob patterns.
 */
#include "lib/bridge.h"

#include <sodium.h>

#include <cctype>

#include "lib/config.h"

namespace quenlar::bridge {
namespace {

using nlohmann::json;

// Runs at document start in the page's world, before any page script. Everything it needs from the page's
// globals is captured here, so later changes to them by page code cannot reach the channel or the key.
constexpr std::string_view kBridgeTemplate = R"JS((function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__QUENLAR_HOST__")) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.quenlar;
  if (!channel) return;
  var post = channel.postMessage.bind(channel);
  var KEY = "@KEY@";
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var listeners = new Map();
  var closeHook = null;

  function errorText(error) {
    if (typeof error === "string") return error;
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  function call(cmd, args) {
    return new Promise(function (resolve, reject) {
      var message;
      try {
        message = stringify({ cmd: String(cmd), args: args === undefined || args === null ? {} : args, key: KEY });
      } catch (error) {
        reject(errorText(error));
        return;
      }
      post(message).then(function (text) {
        var envelope;
        try {
          envelope = parse(text);
        } catch (error) {
          reject(errorText(error));
          return;
        }
        if (envelope && envelope.ok === true) resolve(envelope.value);
        else reject(envelope && typeof envelope.error === "string" ? envelope.error : "invalid reply");
      }, function (error) {
        reject(errorText(error));
      });
    });
  }

  function listen(event, cb) {
    if (typeof cb !== "function") return Promise.reject("listen: the callback is not a function");
    var name = String(event);
    return call("event:listen", { event: name }).then(function (id) {
      listeners.set(id, { event: name, cb: cb });
      return function unlisten() {
        if (listeners.delete(id)) call("event:unlisten", { event: name, id: id }).catch(function () {});
      };
    });
  }

  function emit(name, payload) {
    Array.from(listeners.entries()).forEach(function (entry) {
      if (entry[1].event !== name || !listeners.has(entry[0])) return;
      try {
        entry[1].cb({ event: name, payload: payload });
      } catch (error) {
        console.error(error);
      }
    });
  }

  function runCloseHook() {
    var hook = closeHook;
    if (typeof hook !== "function") return Promise.resolve();
    try {
      return Promise.resolve(hook()).then(function () {}, function (error) { console.error(error); });
    } catch (error) {
      console.error(error);
      return Promise.resolve();
    }
  }

  var dialog = Object.freeze({
    open: function (options) { return call("dialog:open", options || {}); },
    save: function (options) { return call("dialog:save", options || {}); },
    message: function (text, options) {
      var args = Object.assign({}, options || {}, { text: text });
      return call("dialog:message", args).then(function () {});
    }
  });

  var host = Object.freeze({
    invoke: function (cmd, args) { return call(cmd, args); },
    listen: listen,
    dialog: dialog,
    onBeforeClose: function (fn) { closeHook = typeof fn === "function" ? fn : null; },
    __emit: emit,
    __close: runCloseHook
  });
  Object.defineProperty(window, "__QUENLAR_HOST__", { value: host, writable: false, configurable: false,
                                                      enumerable: false });

  document.addEventListener("click", function (event) {
    var target = event.target;
    var link = target && typeof target.closest === "function" ? target.closest("a") : null;
    if (!link) return;
    var href = link.href;
    if (typeof href !== "string" || href === "" || link.target !== "_blank") return;
    if (!/^(https?:\/\/|mailto:|tel:)/.test(href)) return;
    event.preventDefault();
    call("shell:open", { path: href }).catch(function (error) { console.error(error); });
  });
})();
)JS";

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Lowers ASCII letters only; other bytes, including UTF-8 sequences, pass unchanged.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// How a JSON value is named in an argument error ("invalid type: integer `5`, expected a string").
std::string describe(const json& v) {
  // For example 5 reads "integer `5`", true reads "boolean `true`" and "x" reads `string "x"` with
  // its JSON quotes; arrays and objects are named without content.
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean `" + v.dump() + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case json::value_t::number_float: return "floating point `" + v.dump() + "`";
    case json::value_t::string: return "string " + v.dump();
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

// For example 5 where a string is expected gives "invalid type: integer `5`, expected a string".
std::string type_error(const json& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

// The argument object, or the error for a call whose arguments are not an object.
const json* member(const json& args, std::string_view key) {
  // A non-object args is treated as if the key were absent, so required keys then report "missing
  // required key" rather than a type error.
  if (!args.is_object()) return nullptr;
  auto it = args.find(std::string(key));
  return it == args.end() ? nullptr : &*it;
}

// Absent key and wrong type both fail with argument_error_text, which names the command and the
// key.
Result<std::string> required_text(std::string_view cmd, const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v) return fail(argument_error_text(cmd, key, "command " + std::string(cmd) + " missing required key " +
                                                        std::string(key)));
  if (!v->is_string()) return fail(argument_error_text(cmd, key, type_error(*v, "a string")));
  return v->get<std::string>();
}

Result<std::optional<std::string>> optional_text(std::string_view cmd, const json& args, std::string_view key) {
  const json* v = member(args, key);
  // Null counts as absent and yields an empty optional.
  if (!v || v->is_null()) return std::optional<std::string>{};
  if (!v->is_string()) return fail(argument_error_text(cmd, key, type_error(*v, "a string")));
  return std::optional<std::string>{v->get<std::string>()};
}

// Absent or null means false.
Result<bool> optional_flag(std::string_view cmd, const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v || v->is_null()) return false;
  if (!v->is_boolean()) return fail(argument_error_text(cmd, key, type_error(*v, "a boolean")));
  return v->get<bool>();
}

Result<std::vector<FileFilter>> optional_filters(std::string_view cmd, const json& args) {
  constexpr std::string_view key = "filters";
  const json* v = member(args, key);
  std::vector<FileFilter> filters;
  if (!v || v->is_null()) return filters;
  if (!v->is_array()) return fail(argument_error_text(cmd, key, type_error(*v, "a sequence")));
  // Each element must be an object with a string name and an array of strings; the first bad
  // element fails the whole call.
  for (const json& f : *v) {
    if (!f.is_object()) return fail(argument_error_text(cmd, key, type_error(f, "struct DialogFilter")));
    auto name = f.find("name");
    auto exts = f.find("extensions");
    if (name == f.end() || !name->is_string())
      return fail(argument_error_text(cmd, key, "struct DialogFilter needs a string `name`"));
    if (exts == f.end() || !exts->is_array())
      return fail(argument_error_text(cmd, key, "struct DialogFilter needs a sequence `extensions`"));
    FileFilter filter{name->get<std::string>(), {}};
    for (const json& e : *exts) {
      if (!e.is_string()) return fail(argument_error_text(cmd, key, type_error(e, "a string")));
      filter.extensions.push_back(e.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

std::string generate_key() {
  // An empty key tells run_app the random source could not be initialised.
  if (sodium_init() < 0) return {};
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  // 32 random bytes give 64 lowercase hex characters; the buffer holds one more for the
  // terminating NUL.
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

bool key_matches(std::string_view expected, std::string_view given) {
  // An empty expected key never matches; sodium_memcmp compares in time that does not depend on
  // where the bytes differ.
  if (expected.empty() || expected.size() != given.size()) return false;
  return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

std::string bridge_script(std::string_view key) {
  std::string script(kBridgeTemplate);
  const std::string_view placeholder = "@KEY@";
  // Replaces the first "@KEY@" in the template, where it sits inside a JS string literal; the hex
  // key needs no escaping there.
  script.replace(script.find(placeholder), placeholder.size(), key);
  return script;
}

std::string emit_script(std::string_view name, const nlohmann::ordered_json& payload) {
  // JSON is valid JavaScript here; ensure_ascii keeps U+2028/U+2029 and any odd bytes out of the source text.
  const json n = std::string(name);
  return "window.__QUENLAR_HOST__.__emit(" + n.dump(-1, ' ', true, json::error_handler_t::replace) + "," +
         payload.dump(-1, ' ', true, json::error_handler_t::replace) + ");";
}

// A plain prefix test against the configured origin, so anything under it counts as the own page.
bool is_own_page_uri(std::string_view uri) { return starts_with(uri, config::kPageOrigin); }

bool may_navigate_to(std::string_view uri) {
  // Besides the own origin only the two blank document URIs may be loaded.
  return is_own_page_uri(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

bool is_external_link(std::string_view uri) {
  const std::string lower = ascii_lower(uri.substr(0, 8));
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"})
    if (starts_with(lower, prefix) && uri.size() > prefix.size()) return true;
  return false;
}

std::string not_found_text(std::string_view cmd) { return "command " + std::string(cmd) + " not found"; }

std::string permission_text(std::string_view cmd) {
  return std::string(cmd) + " not allowed: the window \"" + std::string(config::kMainWindowLabel) +
         "\" has no permission for this command";
}

// Every refusal before the command name is read answers this same text.
std::string refused_caller_text() { return "request refused: it does not come from the program's own page"; }

std::string argument_error_text(std::string_view cmd, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(cmd) + "`: " + std::string(reason);
}

std::string envelope(const dispatcher::Reply& reply) { return reply.envelope(); }

Route route_call(std::string_view message, std::string_view expected_key, bool from_own_page) {
  // Checks run in order: caller page, JSON object, matching key, string cmd; any failure gives the
  // same refusal.
  if (!from_own_page) return Refusal{refused_caller_text()};
  json parsed = json::parse(message, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Refusal{refused_caller_text()};
  auto key = parsed.find("key");
  if (key == parsed.end() || !key->is_string() || !key_matches(expected_key, key->get_ref<const std::string&>()))
    return Refusal{refused_caller_text()};
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return Refusal{refused_caller_text()};
  std::string name = cmd->get<std::string>();
  auto args_it = parsed.find("args");
  // Missing args become an empty object; present args are kept as given even when not an object,
  // and the decoders then treat every key as absent.
  json args = args_it == parsed.end() ? json::object() : std::move(*args_it);

  // Names without a colon go to the program's handler; names with one must appear in
  // kPermittedLayerCommands or are refused with the permission text.
  if (name.find(':') == std::string::npos) return ProgramCall{{std::move(name), std::move(args)}};
  for (std::string_view permitted : kPermittedLayerCommands)
    if (name == permitted) return LayerCall{{std::move(name), std::move(args)}};
  return Refusal{permission_text(name)};
}

// Title and defaultPath may be absent or null; filters default to an empty list.
Result<SaveDialogOptions> decode_save_options(std::string_view cmd, const nlohmann::json& args) {
  SaveDialogOptions o;
  auto title = optional_text(cmd, args, "title");
  if (!title) return Error{title.error()};
  auto path = optional_text(cmd, args, "defaultPath");
  if (!path) return Error{path.error()};
  auto filters = optional_filters(cmd, args);
  if (!filters) return Error{filters.error()};
  o.title = *title;
  o.default_path = *path;
  o.filters = std::move(*filters);
  return o;
}

// Reuses the save decoding for title, defaultPath and filters, then adds the directory flag.
Result<OpenDialogOptions> decode_open_options(std::string_view cmd, const nlohmann::json& args) {
  auto common = decode_save_options(cmd, args);
  if (!common) return Error{common.error()};
  auto directory = optional_flag(cmd, args, "directory");
  if (!directory) return Error{directory.error()};
  // Type-checked so a non-boolean fails, but the value is not stored.
  auto multiple = optional_flag(cmd, args, "multiple");  // accepted and ignored: one path is answered
  if (!multiple) return Error{multiple.error()};
  OpenDialogOptions o;
  // Copies the shared fields into the base part of the open options.
  static_cast<SaveDialogOptions&>(o) = std::move(*common);
  o.directory = *directory;
  return o;
}

// text is required; title is optional.
Result<MessageOptions> decode_message_options(std::string_view cmd, const nlohmann::json& args) {
  MessageOptions o;
  auto text = required_text(cmd, args, "text");
  if (!text) return Error{text.error()};
  auto title = optional_text(cmd, args, "title");
  if (!title) return Error{title.error()};
  auto kind = optional_text(cmd, args, "kind");
  if (!kind) return Error{kind.error()};
  o.text = *text;
  o.title = *title;
  // An absent or null kind means Info; any string other than the three names fails, showing the
  // value in JSON quotes.
  if (!kind->has_value() || **kind == "info") o.kind = MessageKind::Info;
  else if (**kind == "warning") o.kind = MessageKind::Warning;
  else if (**kind == "error") o.kind = MessageKind::Error;
  else return fail(argument_error_text(cmd, "kind", "unknown variant " + json(**kind).dump() +
                                                        ", expected one of `info`, `warning`, `error`"));
  return o;
}

// The link must pass is_external_link, so only http, https, mailto and tel links reach
// native::open_link.
Result<std::string> decode_shell_open(std::string_view cmd, const nlohmann::json& args) {
  auto path = required_text(cmd, args, "path");
  if (!path) return path;
  if (!is_external_link(*path))
    return fail(argument_error_text(cmd, "path", "only http, https, mailto and tel links may be opened"));
  return path;
}

Result<std::string> decode_event_name(std::string_view cmd, const nlohmann::json& args) {
  auto event = required_text(cmd, args, "event");
  if (!event) return event;
  // An empty name is refused so no listener is registered under it.
  if (event->empty()) return fail(argument_error_text(cmd, "event", "the event name is empty"));
  return event;
}

Result<std::uint32_t> decode_listener_id(std::string_view cmd, const nlohmann::json& args) {
  const json* v = member(args, "id");
  if (!v) return fail(argument_error_text(cmd, "id", "command " + std::string(cmd) + " missing required key id"));
  // Negative numbers are not unsigned and fail like floats; values above 4294967295 fail too, both
  // named with describe.
  if (!v->is_number_unsigned() || v->get<std::uint64_t>() > UINT32_MAX)
    return fail(argument_error_text(cmd, "id", type_error(*v, "u32")));
  return static_cast<std::uint32_t>(v->get<std::uint64_t>());
}

std::string extension_pattern(std::string_view extension) {
  // "*" or an empty extension matches every file.
  if (extension == "*" || extension.empty()) return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const auto u = static_cast<unsigned char>(c);
    // Letters become case-insensitive classes: "docx" gives "*.[dD][oO][cC][xX]".
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

std::uint32_t EventListeners::add(const std::string& event) {
  // Each add takes a fresh id even for an event name already listened to, so one name may hold
  // several ids.
  const std::uint32_t id = next_id_++;
  by_id_.emplace(id, event);
  return id;
}

bool EventListeners::remove(const std::string& event, std::uint32_t id) {
  auto it = by_id_.find(id);
  // Succeeds only when the id exists and was registered for this event name.
  if (it == by_id_.end() || it->second != event) return false;
  by_id_.erase(it);
  return true;
}

// Linear scan over all registered ids.
bool EventListeners::has(const std::string& event) const {
  for (const auto& [id, name] : by_id_)
    if (name == event) return true;
  return false;
}

// Drops every registration but keeps next_id_, so ids handed out after a reload do not repeat
// earlier ones.
void EventListeners::clear() { by_id_.clear(); }

}  // namespace quenlar::bridge
