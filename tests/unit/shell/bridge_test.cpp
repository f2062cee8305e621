/*
 * Tests the bridge between the web page and the program. A per-run key guards every call:
 * route_call accepts a message only from the program's own page with the exact key and a valid
 * call number. It then sends program commands to the dispatcher, sends permitted layer commands to
 * the layer and refuses everything else. Replies return as script text, either a JSON envelope or
 * a text literal, or as raw bytes when they are long and well-formed. Other tests cover link and
 * navigation rules, argument decoding for the layer commands, glob patterns for file filters and
 * the event listener registry.
 */
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <set>

#include "shell/app.h"

using namespace quenlar::bridge;
using nlohmann::json;
using quenlar::dispatcher::decode_args;
using quenlar::dispatcher::Reply;

namespace {

// 64 characters, the same length generate_key produces, so route_call sees a key of the usual
// length.
const std::string kKey(64, 'a');

std::string message(const json& m) { return m.dump(); }

}  // namespace

TEST(BridgeKey, FreshHexKeysComparedExactly) {
  std::set<std::string> keys;
  for (int i = 0; i < 8; ++i) {
    const std::string key = generate_key();
    // Each key is 64 lowercase hex characters, and eight calls give eight different keys.
    ASSERT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 8u);

  const std::string key = generate_key();
  EXPECT_TRUE(key_matches(key, key));
  std::string last_changed = key;
  last_changed.back() = key.back() == '0' ? '1' : '0';
  // Comparison is exact: one changed last character, one missing or one extra character, or an
  // empty text all fail.
  for (const std::string& other : {last_changed, key.substr(1), key + "0", std::string()})
    EXPECT_FALSE(key_matches(key, other)) << other;
  // An empty key matches nothing, not even another empty key.
  EXPECT_FALSE(key_matches("", "")) << "an empty run key admits nobody";
}

TEST(BridgeRoute, RefusesWhatDoesNotComeFromThePageWithTheKey) {
  const json good = {{"cmd", "get_app_version"}, {"args", json::object()}, {"key", kKey}, {"id", 7}};
  ASSERT_TRUE(std::holds_alternative<ProgramCall>(route_call(message(good), kKey, true)));
  EXPECT_EQ(std::get<ProgramCall>(route_call(message(good), kKey, true)).id, 7u);
  // The last argument says whether the call came from the program's own page; when it is false
  // even a fully correct message is refused.
  EXPECT_TRUE(std::holds_alternative<Refusal>(route_call(message(good), kKey, false))) << "foreign page";

  json wrong_key = good;
  wrong_key["key"] = std::string(64, 'b');
  json no_key = good;
  no_key.erase("key");
  json numeric_key = good;
  numeric_key["key"] = 7;
  json no_cmd = good;
  no_cmd.erase("cmd");
  json numeric_cmd = good;
  numeric_cmd["cmd"] = 1;
  // The call number the answer goes back under: a whole number a page number holds exactly.
  std::vector<std::string> bad_ids;
  // The call number is refused when it is missing, negative, fractional, a string, or one above
  // kMaxCallId, while kMaxCallId itself is accepted.
  for (const json& id : {json(), json(-1), json(1.5), json("7"), json(kMaxCallId + 1)}) {
    json m = good;
    if (id.is_null())
      m.erase("id");
    else
      m["id"] = id;
    bad_ids.push_back(message(m));
  }
  json largest = good;
  largest["id"] = kMaxCallId;
  EXPECT_EQ(std::get<ProgramCall>(route_call(message(largest), kKey, true)).id, kMaxCallId);
  std::vector<std::string> refused = {message(wrong_key),
                                      message(no_key),
                                      message(numeric_key),
                                      message(no_cmd),
                                      message(numeric_cmd),
                                      "not json",
                                      "[1,2]",
                                      "\"text\""};
  refused.insert(refused.end(), bad_ids.begin(), bad_ids.end());
  // Every refusal in this list uses the same text, whatever the cause: wrong key, missing or
  // non-string key, missing or non-string command, a bad id, input that is not JSON, or JSON that
  // is not an object.
  for (const std::string& m : refused) {
    auto route = route_call(m, kKey, true);
    ASSERT_TRUE(std::holds_alternative<Refusal>(route)) << m;
    EXPECT_EQ(std::get<Refusal>(route).text, refused_caller_text());
  }
}

TEST(BridgeRoute, ProgramAndLayerCommandsAndThePermissionList) {
  auto program = route_call(
      message({{"cmd", "save_workspace_data"}, {"args", {{"json", "{}"}}}, {"key", kKey}, {"id", 0}}), kKey,
      true);
  ASSERT_TRUE(std::holds_alternative<ProgramCall>(program));
  EXPECT_EQ(std::get<ProgramCall>(program).cmd, "save_workspace_data");
  // The arguments object is passed on unchanged.
  EXPECT_EQ(std::get<ProgramCall>(program).args, json({{"json", "{}"}}));

  // Unknown program names still go to the dispatcher, which declines them.
  auto unknown = route_call(message({{"cmd", "Get_app_version "}, {"key", kKey}, {"id", 1}}), kKey, true);
  ASSERT_TRUE(std::holds_alternative<ProgramCall>(unknown));
  EXPECT_EQ(std::get<ProgramCall>(unknown).args, json::object()) << "absent arguments are an empty object";

  // Every name on the permitted list is routed to the layer rather than the dispatcher.
  for (std::string_view cmd : kPermittedLayerCommands) {
    auto route =
        route_call(message({{"cmd", cmd}, {"args", json::object()}, {"key", kKey}, {"id", 2}}), kKey, true);
    EXPECT_TRUE(std::holds_alternative<LayerCall>(route)) << cmd;
  }
  // Names that differ from a permitted one only by case or a trailing space, and names the list
  // does not hold, are refused. The refusal text comes from permission_text and contains the
  // command.
  for (const char* cmd : {"updater:check", "shell:execute", "event:emit", "window:set_title", "dialog:ask",
                          ":", "dialog:open ", "Dialog:open"}) {
    auto route = route_call(message({{"cmd", cmd}, {"key", kKey}, {"id", 3}}), kKey, true);
    ASSERT_TRUE(std::holds_alternative<Refusal>(route)) << cmd;
    EXPECT_EQ(std::get<Refusal>(route).text, permission_text(cmd));
    EXPECT_NE(permission_text(cmd).find(cmd), std::string::npos);
  }
}

TEST(BridgeEnvelope, CompactOkOrErrorWithTextKeptCharacterForCharacter) {
  // The envelope is compact JSON with ok first and then value on success or error on failure; a
  // null value stays null.
  EXPECT_EQ(envelope(Reply::success("1.3.0")), R"({"ok":true,"value":"1.3.0"})");
  EXPECT_EQ(envelope(Reply::success(nullptr)), R"({"ok":true,"value":null})");
  EXPECT_EQ(envelope(Reply::success(json{{"a", json::array()}})), R"({"ok":true,"value":{"a":[]}})");
  const std::string text = "Không lưu được tệp: \"C:\\a\"\n";
  // The failure text, with its quotes, backslashes and newline, comes back unchanged after
  // parsing.
  const json parsed = json::parse(envelope(Reply::failure(text)));
  EXPECT_EQ(parsed, json({{"ok", false}, {"error", text}}));
  EXPECT_EQ(envelope(Reply::failure("x")).find("\"ok\":false"), 1u);
  // A system text that is not UTF-8 must not break the answer.
  const json broken = json::parse(envelope(Reply::failure("bad \xff byte")));
  // An invalid byte is replaced by the UTF-8 form of U+FFFD, so the envelope is always valid JSON.
  EXPECT_EQ(broken["error"], "bad \xEF\xBF\xBD byte");
}

TEST(BridgeScripts, KeySplicedOnceAndEventsSafelyQuoted) {
  const std::string script = bridge_script(kKey);
  // The @KEY@ marker is replaced, and the key appears exactly once.
  EXPECT_EQ(script.find("@KEY@"), std::string::npos);
  const auto at = script.find(kKey);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(script.find(kKey, at + 1), std::string::npos);

  const std::string emit = emit_script("tên\"sự kiện", json{{"text", "a\u2028b</script>"}});
  EXPECT_EQ(emit,
            "window.__QUENLAR_HOST__.__emit(\"t\\u00ean\\\"s\\u1ef1 ki\\u1ec7n\","
            "{\"text\":\"a\\u2028b</script>\"});");
}

TEST(BridgeScripts, AnswersTravelAsStringLiteralsOfTheExactEnvelope) {
  // Line and paragraph separators end a string literal in older engines; quotes, backslashes and control
  // characters are escaped; other text stays as it is. The literal read as JSON is the text again.
  const std::string text =
      "{\"ok\":true,\"value\":\"Hợp đồng \\\"x\\\" \xE2\x80\xA8 \xE2\x80\xA9 </script>\\n\"}\t\x01";
  // U+2028 and U+2029 are escaped, while other non-ASCII text stays raw, so the literal is also
  // valid JSON that parses back to the input.
  const std::string literal = js_string_literal(text);
  EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(literal.find("\xE2\x80\xA9"), std::string::npos);
  EXPECT_NE(literal.find("Hợp đồng"), std::string::npos) << "no \\u escapes for ordinary text";
  EXPECT_EQ(json::parse(literal).get<std::string>(), text);
  // An invalid byte becomes U+FFFD here too, as it does in the envelope.
  EXPECT_EQ(json::parse(js_string_literal("bad \xff")).get<std::string>(), "bad \xEF\xBF\xBD");

  const std::string envelope_text = envelope(Reply::success("a\u2028b"));
  // The call number is written as a plain integer, followed by the envelope as one string literal.
  EXPECT_EQ(settle_script(9007199254740991u, envelope_text),
            "window.__QUENLAR_HOST__.__settle(9007199254740991,\"{\\\"ok\\\":true,\\\"value\\\":"
            "\\\"a\\u2028b\\\"}\");");
}

TEST(BridgeScripts, ATextAnswerTravelsAsItsOwnLiteralAndEveryOtherAsItsEnvelope) {
  const std::string text = "Hợp đồng \"số 1\"\n\xE2\x80\xA8 bad \xff";
  // A successful text reply skips the envelope and travels as its own literal to __settleText.
  EXPECT_EQ(reply_script(42, Reply::success(text)),
            "window.__QUENLAR_HOST__.__settleText(42," + js_string_literal(text) + ");");
  // Objects, null, numbers and failures all go through the envelope and __settle.
  for (const Reply& reply : {Reply::success(json{{"json", "x"}}), Reply::success(nullptr), Reply::success(3),
                             Reply::failure("Lỗi đọc dữ liệu chính: x")}) {
    EXPECT_EQ(reply_script(7, reply), settle_script(7, envelope(reply)));
  }
}

TEST(BridgeScripts, OnlyALongWellFormedTextTravelsAsBytes) {
  // A long text is handed over as its bytes only where they make exactly the text the script would give:
  // well-formed UTF-8 without NUL; everything else goes as a script, which replaces what is ill-formed.
  const std::string long_text = std::string(kMessageTextBytes - 9, 'a') + "Hợp đồng";
  ASSERT_GE(long_text.size(), kMessageTextBytes);
  Reply whole = Reply::success(long_text);
  ASSERT_NE(message_text(whole), nullptr);
  EXPECT_EQ(*message_text(whole), long_text);
  Reply shorter = Reply::success(long_text.substr(0, kMessageTextBytes - 1));
  // One byte under the threshold gets no byte path.
  EXPECT_EQ(message_text(shorter), nullptr);
  // Each of these is long enough but not allowed: an invalid byte, an embedded NUL, or a cut three
  // bytes from the end. That cut drops "ng" and the last byte of "ồ", leaving kMessageTextBytes +
  // 1 bytes of ill-formed UTF-8.
  for (const std::string& text : {long_text + "\xff", long_text + std::string(1, '\0') + "x",
                                  long_text.substr(0, long_text.size() - 3)}) {
    Reply reply = Reply::success(text);
    EXPECT_EQ(message_text(reply), nullptr) << text.size();
  }
  // Only successful string replies can travel as bytes; a failure or an object holding the same
  // text cannot.
  for (Reply reply : {Reply::failure(long_text), Reply::success(json{{"text", long_text}})})
    EXPECT_EQ(message_text(reply), nullptr);
}

TEST(BridgeLinks, OwnOriginAndExternalLinks) {
  const struct {
    const char* uri;
    bool own;
    bool navigable;
    bool external;
  } cases[] = {
      {"quenlar://app/", true, true, false},
      {"quenlar://app/assets/index.js", true, true, false},
      {"quenlar://app.evil/", false, false, false},
      {"quenlar://other/", false, false, false},
      {"about:blank", false, true, false},
      {"about:srcdoc", false, true, false},
      {"https://example.com/", false, false, true},
      {"HTTP://example.com", false, false, true},
      {"mailto:a@b.vn", false, false, true},
      {"tel:0912345678", false, false, true},
      {"https://", false, false, false},
      {"file:///etc/passwd", false, false, false},
      {"javascript:alert(1)", false, false, false},
      {"ftp://example.com", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_own_page_uri(c.uri), c.own) << c.uri;
    EXPECT_EQ(may_navigate_to(c.uri), c.navigable) << c.uri;
    EXPECT_EQ(is_external_link(c.uri), c.external) << c.uri;
  }
}

TEST(BridgeArguments, DialogOptionsDecoded) {
  // Unknown keys such as "unknown" are ignored, and defaultPath is decoded into default_path.
  auto open = decode_args<OpenDialogOptions>("dialog:open",
                                             json{{"title", "Chọn thư mục"},
                                                  {"directory", true},
                                                  {"multiple", false},
                                                  {"defaultPath", "/tmp"},
                                                  {"filters", {{{"name", "Word"}, {"extensions", {"docx"}}}}},
                                                  {"unknown", 1}});
  ASSERT_TRUE(open) << open.error();
  EXPECT_EQ(open->title, "Chọn thư mục");
  EXPECT_TRUE(open->directory);
  EXPECT_EQ(open->default_path, "/tmp");
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].name, "Word");
  EXPECT_EQ(open->filters[0].extensions, std::vector<std::string>{"docx"});

  // An empty object gives no title, directory false and no filters.
  auto empty = decode_args<OpenDialogOptions>("dialog:open", json::object());
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->title);
  EXPECT_FALSE(empty->directory);
  EXPECT_TRUE(empty->filters.empty());
  // A null optional field counts as absent.
  auto nulls =
      decode_args<SaveDialogOptions>("dialog:save", json{{"title", nullptr}, {"defaultPath", nullptr}});
  ASSERT_TRUE(nulls);
  EXPECT_FALSE(nulls->default_path);

  auto message = decode_args<MessageOptions>("dialog:message", json{{"text", "Đã lưu"}, {"kind", "error"}});
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text, "Đã lưu");
  EXPECT_EQ(message->kind, MessageKind::Error);
  EXPECT_FALSE(message->title);

  auto link = decode_args<ShellOpenArgs>("shell:open", json{{"path", "mailto:a@b.vn"}});
  ASSERT_TRUE(link);
  EXPECT_EQ(link->path, "mailto:a@b.vn");
  // 4294967295, the largest 32-bit unsigned value, is accepted as a listener id.
  auto id = decode_args<UnlistenArgs>("event:unlisten", json{{"event", "x"}, {"id", 4294967295u}});
  ASSERT_TRUE(id);
  EXPECT_EQ(id->id, 4294967295u);
}

TEST(BridgeArguments, RefusalsNameTheArgumentAndTheCommand) {
  const struct {
    const char* cmd;
    json args;
    const char* key;
    const char* reason;
  } cases[] = {
      {"dialog:open",
       {{"directory", "yes"}},
       "directory",
       "invalid type: found a string, expected a boolean"},
      {"dialog:open", {{"title", 5}}, "title", "invalid type: found integer 5, expected a string"},
      {"dialog:open", {{"filters", "docx"}}, "filters", "expected a list of struct DialogFilter"},
      {"dialog:save", {{"filters", {{{"name", "Word"}}}}}, "filters", "extensions"},
      {"dialog:save",
       {{"filters", {{{"name", "Word"}, {"extensions", {1}}}}}},
       "filters",
       "expected a string"},
      {"dialog:save", {{"defaultPath", json::array()}}, "defaultPath", "invalid type: found an array of 0"},
      {"dialog:message", json::object(), "text", "command dialog:message is missing required key text"},
      {"dialog:message", {{"text", nullptr}}, "text", "invalid type: found null, expected a string"},
      {"dialog:message", {{"text", "x"}, {"kind", "fatal"}}, "kind", "unknown variant \"fatal\""},
      {"dialog:message", json::array(), "text", "missing required key text"},
      {"shell:open", json::object(), "path", "missing required key path"},
      {"shell:open", {{"path", "file:///etc/passwd"}}, "path", "only http, https, mailto and tel"},
      {"shell:open", {{"path", "javascript:alert(1)"}}, "path", "only http, https, mailto and tel"},
      {"event:listen", {{"event", ""}}, "event", "empty"},
      {"event:unlisten", {{"event", "x"}, {"id", -1}}, "id", "expected an unsigned 32-bit integer"},
      {"event:unlisten", {{"event", "x"}, {"id", 4294967296}}, "id", "expected an unsigned 32-bit integer"},
      {"event:unlisten", {{"event", "x"}, {"id", 1.5}}, "id", "expected an unsigned 32-bit integer"},
      {"event:unlisten", {{"event", "x"}}, "id", "missing required key id"},
      {"event:unlisten", {{"event", ""}, {"id", 1}}, "event", "empty"},
  };
  // Each command is decoded with its own argument type; the last branch covers event:unlisten.
  for (const auto& c : cases) {
    std::string error;
    const std::string_view cmd = c.cmd;
    if (cmd == "dialog:open")
      error = decode_args<OpenDialogOptions>(cmd, c.args).error();
    else if (cmd == "dialog:save")
      error = decode_args<SaveDialogOptions>(cmd, c.args).error();
    else if (cmd == "dialog:message")
      error = decode_args<MessageOptions>(cmd, c.args).error();
    else if (cmd == "shell:open")
      error = decode_args<ShellOpenArgs>(cmd, c.args).error();
    else if (cmd == "event:listen")
      error = decode_args<ListenArgs>(cmd, c.args).error();
    else
      error = decode_args<UnlistenArgs>(cmd, c.args).error();
    // The same form as the program's own commands.
    EXPECT_EQ(error.rfind(quenlar::dispatcher::argument_error_text(c.cmd, c.key, ""), 0), 0u) << error;
    // Every error begins with the argument and the command in this fixed form, and the specific
    // reason follows somewhere after it.
    const std::string prefix =
        "invalid argument \"" + std::string(c.key) + "\" of command \"" + c.cmd + "\": ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(BridgeArguments, ExtensionPatternsIgnoreLetterCase) {
  // Each letter becomes a bracket holding its lower and upper case, digits stay as they are, and
  // '[' and ']' are bracketed so they match literally. "*" and the empty extension both give the
  // catch-all "*".
  EXPECT_EQ(extension_pattern("docx"), "*.[dD][oO][cC][xX]");
  EXPECT_EQ(extension_pattern("JSON"), "*.[jJ][sS][oO][nN]");
  EXPECT_EQ(extension_pattern("7z"), "*.7[zZ]");
  EXPECT_EQ(extension_pattern("a[1]"), "*.[aA][[]1[]]");
  EXPECT_EQ(extension_pattern("*"), "*");
  EXPECT_EQ(extension_pattern(""), "*");
}

TEST(BridgeListeners, AddRemoveAndClear) {
  EventListeners listeners;
  // Ids are distinct even for the same event, and an id can be removed only under the event it was
  // added for.
  const auto a = listeners.add("update-download-progress");
  const auto b = listeners.add("update-download-progress");
  EXPECT_NE(a, b);
  EXPECT_TRUE(listeners.has("update-download-progress"));
  EXPECT_FALSE(listeners.has("other"));
  EXPECT_FALSE(listeners.remove("other", a)) << "an id is bound to its event";
  EXPECT_TRUE(listeners.remove("update-download-progress", a));
  EXPECT_FALSE(listeners.remove("update-download-progress", a));
  // The event stays listened to until its last id is removed.
  EXPECT_TRUE(listeners.has("update-download-progress"));
  EXPECT_TRUE(listeners.remove("update-download-progress", b));
  EXPECT_FALSE(listeners.has("update-download-progress"));
  listeners.add("x");
  listeners.clear();
  EXPECT_FALSE(listeners.has("x"));
  // clear empties the registry but keeps the id counter, so later ids are larger than any handed
  // out before.
  EXPECT_GT(listeners.add("x"), b) << "ids are not reused after a clear";
}

TEST(BridgeArguments, EveryPermittedLayerCommandHasItsHandlerAndNoOtherDoes) {
  const std::vector<std::string_view> permitted(std::begin(kPermittedLayerCommands),
                                                std::end(kPermittedLayerCommands));
  // The layer's handler names must equal the permitted list in the same order.
  EXPECT_EQ(quenlar::layer_command_names(), permitted);
}

TEST(BridgeRoute, UnreadableArgumentsFromThePageAreCalledMalformed) {
  // As the bridge writes it: the key first, then the call number, the command and the arguments.
  // JSON.stringify writes a lone surrogate as an escape that no JSON reader takes.
  const std::string lone =
      "{\"key\":\"" + kKey + R"(","id":4,"cmd":"save_workspace_data","args":{"json":"\ud800"}})";
  // JSON that cannot be parsed, with the right key at the front in the bridge's own layout, is
  // reported as malformed arguments rather than as a refused caller.
  auto route = route_call(lone, kKey, true);
  ASSERT_TRUE(std::holds_alternative<Refusal>(route));
  EXPECT_EQ(std::get<Refusal>(route).text.rfind("malformed arguments: ", 0), 0u)
      << std::get<Refusal>(route).text;
  // An undefined value for args gets the same malformed-arguments treatment.
  const std::string no_value = "{\"key\":\"" + kKey + R"(","id":5,"cmd":"get_app_version","args":undefined})";
  EXPECT_EQ(std::get<Refusal>(route_call(no_value, kKey, true)).text.rfind("malformed arguments: ", 0), 0u);

  // Without the right key in front the same text is no call of the page.
  for (const std::string& forged :
       {"{\"key\":\"" + std::string(64, 'b') + R"(","cmd":"x","args":{"a":"\ud800"}})",
        R"({"cmd":"x","key":")" + kKey + R"(","args":{"a":"\ud800"}})"}) {
    // A wrong key at the front, or a key that is not the first field, gets the refused-caller text
    // even though the JSON is equally broken.
    auto refused = route_call(forged, kKey, true);
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).text, refused_caller_text()) << forged;
  }
  EXPECT_EQ(std::get<Refusal>(route_call(lone, kKey, false)).text, refused_caller_text()) << "foreign page";

  // A well-formed message in the bridge's order is routed.
  const std::string good = "{\"key\":\"" + kKey + R"(","id":6,"cmd":"get_app_version","args":{}})";
  ASSERT_TRUE(std::holds_alternative<ProgramCall>(route_call(good, kKey, true)));
  EXPECT_EQ(std::get<ProgramCall>(route_call(good, kKey, true)).id, 6u);
}

TEST(BridgeScript, TheKeyNeverPassesThroughJsonStringify) {
  // A page that defines Object.prototype.toJSON sees every object that JSON.stringify writes; the key must
  // not be in one of them. The key is spliced once, into a plain text concatenation.
  const std::string key(64, 'c');
  const std::string script = bridge_script(key);
  std::size_t count = 0;
  // The key must appear exactly once in the script.
  for (std::size_t at = script.find(key); at != std::string::npos; at = script.find(key, at + 1)) ++count;
  EXPECT_EQ(count, 1u);
  // The message is built by joining strings, with only the command passed through stringify. The
  // key never becomes an object property, as the absent "key: KEY" confirms.
  EXPECT_NE(script.find("'{\"key\":\"' + KEY + '\",\"id\":' + id + ',\"cmd\":' + stringify(String(cmd))"),
            std::string::npos);
  EXPECT_EQ(script.find("key: KEY"), std::string::npos);
}
