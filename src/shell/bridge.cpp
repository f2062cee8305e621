/*
 * Builds and checks the channel between the page and the host. A per-run libsodium key is spliced
 * into the bridge script, which is injected before any page script. route_call parses every posted
 * message, checks it against that key and sorts it into a program call, a layer call or a refusal.
 * Replies and events go back as small scripts that call the frozen window.__QUENLAR_HOST__
 * functions, with the call's number as the first argument so the page can match each answer to its
 * waiting promise. The layer's argument readers, the link and navigation tests, the file-chooser
 * patterns and the listener registry need no display.
 */
#include "shell/bridge.h"

#include <sodium.h>

#include <cctype>

#include "common/utf8.h"
#include "shell/config.h"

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

  // Calls waiting for their answer, by id. The host answers a call later through __settle, as it delivers
  // events; a refusal comes back at once as the message's own reply. The first id is drawn at random, so an
  // answer meant for an earlier document of this view never settles a call of this one.
  var waiting = Object.create(null);
  var nextId = Math.floor(Math.random() * 1e9);

  function settle(id, text) {
    var entry = waiting[id];
    if (!entry) return;
    delete waiting[id];
    var envelope;
    try {
      envelope = parse(text);
    } catch (error) {
      entry.reject(errorText(error));
      return;
    }
    if (envelope && envelope.ok === true) entry.resolve(envelope.value);
    else entry.reject(envelope && typeof envelope.error === "string" ? envelope.error : "invalid reply");
  }

  // A successful answer that is a text comes as the text itself: a part of a large stored text is read once
  // as a string literal, not as a literal holding its envelope that is then read again as JSON.
  function settleText(id, text) {
    var entry = waiting[id];
    if (!entry) return;
    delete waiting[id];
    if (typeof text === "string") entry.resolve(text);
    else entry.reject("invalid reply");
  }

  function call(cmd, args) {
    return new Promise(function (resolve, reject) {
      // The message is put together as text, with the key outside anything that page code can hook into:
      // JSON.stringify of an object holding the key would hand that object to a toJSON the page defined.
      var id = nextId++;
      var message;
      try {
        message = '{"key":"' + KEY + '","id":' + id + ',"cmd":' + stringify(String(cmd)) + ',"args":' +
          stringify(args === undefined || args === null ? {} : args) + "}";
      } catch (error) {
        reject(errorText(error));
        return;
      }
      waiting[id] = { resolve: resolve, reject: reject };
      post(message).then(function (text) {
        if (typeof text === "string") settle(id, text);
      }, function (error) {
        if (!waiting[id]) return;
        delete waiting[id];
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
    __settle: settle,
    __settleText: settleText,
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

// True when s begins with prefix; an empty prefix matches any s, and a prefix longer than s never
// matches.
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Each byte goes through unsigned char before std::tolower, which keeps the negative char values
// of non-ASCII bytes out of it.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// An empty key comes back when libsodium cannot start, and key_matches never accepts against an
// empty expected key, so every call of such a run is refused. 32 random bytes become 64 hex digits
// plus the terminator sodium_bin2hex writes, hence the 65-byte buffer.
std::string generate_key() {
  if (sodium_init() < 0) return {};
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

// Unequal lengths are refused before comparing, because sodium_memcmp compares a fixed count of
// bytes in time that does not depend on where they differ. An empty expected key matches nothing,
// not even an empty given key.
bool key_matches(std::string_view expected, std::string_view given) {
  if (expected.empty() || expected.size() != given.size()) return false;
  return sodium_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

std::string bridge_script(std::string_view key) {
  std::string script(kBridgeTemplate);
  const std::string_view placeholder = "@KEY@";
  // The template holds the placeholder once, inside a JavaScript string literal, so the first
  // match is the one to replace; a key of hex digits needs no escaping there.
  script.replace(script.find(placeholder), placeholder.size(), key);
  return script;
}

std::string emit_script(std::string_view name, const nlohmann::ordered_json& payload) {
  // JSON is valid JavaScript here; ensure_ascii keeps U+2028/U+2029 and any odd bytes out of the source text.
  const json n = std::string(name);
  // The name is wrapped in a json value so it is quoted and escaped like the payload, and
  // error_handler_t::replace turns ill-formed UTF-8 into U+FFFD instead of throwing; e.g. name
  // saved with payload {"n":1} gives window.__QUENLAR_HOST__.__emit("saved",{"n":1});
  return "window.__QUENLAR_HOST__.__emit(" + n.dump(-1, ' ', true, json::error_handler_t::replace) + "," +
         payload.dump(-1, ' ', true, json::error_handler_t::replace) + ");";
}

std::string js_string_literal(std::string_view text) {
  // The JSON form of a text is a valid string literal once the line and paragraph separators are escaped;
  // the rest of the text stays as it is (a large Vietnamese reply is not blown up into \u escapes).
  const std::string quoted = json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
  std::string out;
  // Room for a couple of six-byte escapes beyond the quoted size; more only makes the string grow.
  out.reserve(quoted.size() + 16);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // U+2028 is the UTF-8 sequence E2 80 A8 and U+2029 is E2 80 A9. The dump leaves them raw, and
    // JavaScript engines before ES2019 take them as line ends inside a string literal, so each
    // becomes its six-character escape and its two continuation bytes are skipped. The closing
    // quote is always the last byte, so a separator at the very end of the text still passes the i
    // + 2 bound.
    if (quoted[i] == '\xE2' && i + 2 < quoted.size() && quoted[i + 1] == '\x80' &&
        (quoted[i + 2] == '\xA8' || quoted[i + 2] == '\xA9')) {
      out += quoted[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

std::string settle_script(std::uint64_t id, std::string_view envelope) {
  // The envelope is JSON text but goes in as a string literal, so settle on the page parses it. An
  // envelope that does not parse rejects that one call rather than breaking the script.
  return "window.__QUENLAR_HOST__.__settle(" + std::to_string(id) + "," + js_string_literal(envelope) + ");";
}

// Building the script copies the text more than once, so a huge text can throw, for example
// std::bad_alloc. The same id is then settled with the fixed too-large envelope instead, so the
// page's promise is still answered.
std::string text_reply_script(std::uint64_t id, std::string_view text) {
  try {
    return "window.__QUENLAR_HOST__.__settleText(" + std::to_string(id) + "," + js_string_literal(text) +
           ");";
  } catch (...) {
    return settle_script(id, dispatcher::Reply::kReplyTooLargeEnvelope);
  }
}

std::string reply_script(std::uint64_t id, const dispatcher::Reply& reply) {
  // Only a successful string value takes the text path, which __settleText resolves without a
  // second JSON parse. Every other reply goes through its envelope, including a failure, whose
  // error is also a string. Either path falls back to the too-large envelope if building throws.
  if (reply.ok && reply.value.is_string())
    return text_reply_script(id, reply.value.get_ref<const std::string&>());
  try {
    return settle_script(id, reply.envelope());
  } catch (...) {
    return settle_script(id, dispatcher::Reply::kReplyTooLargeEnvelope);
  }
}

// Returns a pointer into the reply itself, so the caller reaches the text without a copy, and the
// pointer is good only while reply lives. Texts under kMessageTextBytes (65536 bytes), texts
// holding a NUL and ill-formed UTF-8 stay on the script path, which escapes them; a valid
// 70000-byte text is returned, the same text with one NUL gives null.
std::string* message_text(dispatcher::Reply& reply) {
  if (!reply.ok || !reply.value.is_string()) return nullptr;
  auto& text = reply.value.get_ref<std::string&>();
  if (text.size() < kMessageTextBytes || text.find('\0') != std::string::npos || !utf8::is_valid(text))
    return nullptr;
  return &text;
}

// A prefix test on the configured origin, which ends in "/", so a host whose name only begins with
// the same letters fails. The test is case-sensitive.
bool is_own_page_uri(std::string_view uri) { return starts_with(uri, config::kPageOrigin); }

bool may_navigate_to(std::string_view uri) {
  // The two about: documents are compared whole, so about:blank with a fragment or query is not
  // allowed.
  return is_own_page_uri(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

bool is_external_link(std::string_view uri) {
  const std::string lower = ascii_lower(uri.substr(0, 8));
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"})
    if (starts_with(lower, prefix) && uri.size() > prefix.size()) return true;
  return false;
}

std::string not_found_text(std::string_view cmd) { return "command " + std::string(cmd) + " not found"; }

// Used for any colon-named command outside kPermittedLayerCommands, naming the fixed main window
// label.
std::string permission_text(std::string_view cmd) {
  return std::string(cmd) + " not allowed: the window \"" + std::string(config::kMainWindowLabel) +
         "\" has no permission for this command";
}

std::string malformed_arguments_text(std::string_view reason) {
  // The parser's reason is cut with utf8::shorten at 200, so an exception text cannot make the
  // refusal arbitrarily long.
  return "malformed arguments: the call cannot be read as JSON (" + utf8::shorten(reason, 200) + ")";
}

std::string refused_caller_text() { return "request refused: it does not come from the program's own page"; }

std::string envelope(const dispatcher::Reply& reply) { return reply.envelope(); }

// The checks run in order: origin, JSON, object, key, cmd, id. Every failure gives the same
// refused-caller text, except a parse failure of a message whose key is right.
Route route_call(std::string_view message, std::string_view expected_key, bool from_own_page) {
  if (!from_own_page) return Refusal{refused_caller_text()};
  json parsed;
  try {
    parsed = json::parse(message);
  } catch (const json::exception& e) {
    // The bridge puts the key first: a message of the page whose arguments cannot be read (a lone surrogate,
    // a value that has no JSON form) is told so; anything else is not from the page.
    constexpr std::string_view open = "{\"key\":\"";
    // Parsing failed, so the key is read from the fixed place where the bridge writes it:
    // expected_key.size() bytes after {"key":" and then ",. The min() calls keep substr from
    // throwing on a short message. With a 64-digit key, the key is bytes 8 to 71 and after must be
    // bytes 72 and 73.
    const std::string_view key = message.substr(std::min(open.size(), message.size()), expected_key.size());
    const std::string_view after =
        message.substr(std::min(open.size() + expected_key.size(), message.size()), 2);
    // Only a message with the right key in that place is told why it failed; any other gets the
    // generic refusal, and the parser's text is not passed on.
    if (message.substr(0, open.size()) == open && key_matches(expected_key, key) && after == "\",") {
      return Refusal{malformed_arguments_text(e.what())};
    }
    return Refusal{refused_caller_text()};
  }
  if (!parsed.is_object()) return Refusal{refused_caller_text()};
  auto key = parsed.find("key");
  if (key == parsed.end() || !key->is_string() ||
      !key_matches(expected_key, key->get_ref<const std::string&>()))
    return Refusal{refused_caller_text()};
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return Refusal{refused_caller_text()};
  // The bridge numbers its calls; the answer goes back under that number.
  auto id = parsed.find("id");
  // Only a non-negative JSON integer up to kMaxCallId passes. A negative, fractional or larger id
  // is refused, because a page number could not hold it exactly for matching against its waiting
  // calls.
  if (id == parsed.end() || !id->is_number_unsigned() || id->get<std::uint64_t>() > kMaxCallId)
    return Refusal{refused_caller_text()};
  const auto call_id = id->get<std::uint64_t>();
  std::string name = cmd->get<std::string>();
  auto args_it = parsed.find("args");
  // Absent args become an empty object. Present args are moved out of the parsed tree as they are,
  // and their type is left to the argument readers.
  json args = args_it == parsed.end() ? json::object() : std::move(*args_it);

  // A name without a colon goes to the program's dispatcher. A name with a colon must equal a
  // permitted layer command exactly: "dialog:open" is a LayerCall, "fs:read" is refused with
  // permission_text.
  if (name.find(':') == std::string::npos) return ProgramCall{{std::move(name), std::move(args), call_id}};
  for (std::string_view permitted : kPermittedLayerCommands)
    if (name == permitted) return LayerCall{{std::move(name), std::move(args), call_id}};
  return Refusal{permission_text(name)};
}

// out is cleared first so nothing of an earlier read survives, and an absent or null value means
// no filters. Each bad element stops the read at once with the reader's refusal for key, while
// filters read before it stay in out. Extra fields of an element are ignored;
// [{"name":"Word","extensions":["docx"]}] gives one filter with one extension.
bool read_arg(dispatcher::ArgReader& r, std::string_view key, std::vector<FileFilter>& out) {
  using dispatcher::wrong_type;
  out.clear();
  const json* v = r.find(key);
  if (!v || v->is_null()) return true;
  if (!v->is_array()) return r.refuse(key, wrong_type(*v, "a list of struct DialogFilter or null"));
  for (const json& f : *v) {
    if (!f.is_object()) return r.refuse(key, wrong_type(f, "struct DialogFilter"));
    auto name = f.find("name");
    auto exts = f.find("extensions");
    if (name == f.end() || !name->is_string())
      return r.refuse(key, "struct DialogFilter needs a string \"name\"");
    if (exts == f.end() || !exts->is_array())
      return r.refuse(key, "struct DialogFilter needs a list \"extensions\"");
    FileFilter filter{name->get<std::string>(), {}};
    for (const json& e : *exts) {
      if (!e.is_string()) return r.refuse(key, wrong_type(e, "a string"));
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return true;
}

// Names are exact and case-sensitive: "warning" gives Warning, "Warning" is refused. The refusal
// quotes the unknown name, shortened to 40 with utf8::shorten, as JSON, so odd characters cannot
// break its text.
bool read_arg(dispatcher::ArgReader& r, std::string_view key, MessageKind& out) {
  std::optional<std::string> kind;
  if (!r.optional_text(key, kind)) return false;
  if (!kind || *kind == "info")
    out = MessageKind::Info;
  else if (*kind == "warning")
    out = MessageKind::Warning;
  else if (*kind == "error")
    out = MessageKind::Error;
  else
    return r.refuse(key, "unknown variant " + json(utf8::shorten(*kind, 40)).dump() +
                             ", expected one of info, warning, error");
  return true;
}

bool ShellOpenArgs::check(dispatcher::ArgReader& r) const {
  // The refusal is reached only when the link test fails; mailto: and tel: links pass as well as
  // http and https.
  return is_external_link(path) || r.refuse("path", "only http, https, mailto and tel links may be opened");
}

namespace {
bool check_event_name(dispatcher::ArgReader& r, const std::string& event) {
  // A non-empty name is the only rule, shared by listen and unlisten.
  return !event.empty() || r.refuse("event", "the event name is empty");
}
}  // namespace

bool ListenArgs::check(dispatcher::ArgReader& r) const { return check_event_name(r, event); }

bool UnlistenArgs::check(dispatcher::ArgReader& r) const { return check_event_name(r, event); }

// Each letter becomes a bracket of its lower and upper case, and the glob specials * ? [ ] are
// bracketed so they match literally. Other bytes are copied as they are, including dots. "tar.gz"
// gives "*.[tT][aA][rR].[gG][zZ]", and an empty extension or "*" matches every file.
std::string extension_pattern(std::string_view extension) {
  if (extension == "*" || extension.empty()) return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const auto u = static_cast<unsigned char>(c);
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

// Ids count up from 1, and clear() does not reset the counter, so a new page load gets ids past
// those of the last one.
std::uint32_t EventListeners::add(const std::string& event) {
  const std::uint32_t id = next_id_++;
  by_id_.emplace(id, event);
  return id;
}

// Both the id and the event name must agree. An id given under another event's name leaves its
// listener in place and returns false.
bool EventListeners::remove(const std::string& event, std::uint32_t id) {
  auto it = by_id_.find(id);
  if (it == by_id_.end() || it->second != event) return false;
  by_id_.erase(it);
  return true;
}

// A linear scan over every listener; several listeners of one event count once.
bool EventListeners::has(const std::string& event) const {
  for (const auto& [id, name] : by_id_)
    if (name == event) return true;
  return false;
}

void EventListeners::clear() { by_id_.clear(); }

}  // namespace quenlar::bridge
