/*
 * Builds the start-up pieces that need no display. generate_context fills an AppContext from
 * compile-time config and the embedded assets, and fails only when no index.html is embedded.
 * initial_window_placement fits the context's size to a monitor's work area. stored_start_theme
 * reads only the start of whichever stored file storage's load_source would pick, and
 * theme_in_workspace_head scans that start for a top-level "theme" member. The remaining functions
 * forward commands to the dispatcher and format the lines printed before a start-up failure exit.
 */
#include "shell/startup.h"

#include <algorithm>
#include <optional>

#include "common/json_string.h"
#include "shell/bridge.h"
#include "shell/config.h"
#include "storage/storage.h"

namespace quenlar {

Result<AppContext> generate_context() {
  AppContext c;
  c.product_name = config::kProductName;
  c.version = config::kVersion;
  c.identifier = config::kIdentifier;
  c.window_label = config::kMainWindowLabel;
  c.window_title = config::kWindowTitle;
  c.width = config::kWindowWidth;
  c.height = config::kWindowHeight;
  c.min_width = config::kWindowMinWidth;
  c.min_height = config::kWindowMinHeight;
  c.resizable = config::kWindowResizable;
  c.maximisable = config::kWindowMaximisable;
  c.decorated = config::kWindowDecorated;
  c.file_drops = config::kWindowFileDrops;
  c.page_url = config::kPageOrigin;
  c.scheme = config::kScheme;
  c.content_security_policy = config::kContentSecurityPolicy;
  c.permitted_layer_commands = bridge::kPermittedLayerCommands;
  c.assets = std::span<const assets::EmbeddedAsset>(assets::kEmbeddedAssets, assets::kEmbeddedAssetCount);
  c.script_hash = assets::kScriptHash;
  // The check comes after every field is set; its failure text is what context_failure_line later
  // wraps.
  if (!assets::find("/index.html")) return fail("the embedded assets hold no index.html");
  return c;
}

// A work area of zero or negative size counts as unknown and keeps the context's size. For a size
// of 1280x800 with a minimum of 800x600 on a 1366x768 area, the height does not fit, so the result
// is clamp(1366,800,1280)=1280 by clamp(768,600,800)=768, maximised. std::clamp needs min_width <=
// width and min_height <= height.
WindowPlacement initial_window_placement(const AppContext& context, int area_width, int area_height) {
  if (area_width <= 0 || area_height <= 0 || (context.width <= area_width && context.height <= area_height))
    return {context.width, context.height, false};
  return {std::clamp(area_width, context.min_width, context.width),
          std::clamp(area_height, context.min_height, context.height), true};
}

namespace {

// The text of the JSON string that starts at `at` (a quotation mark), escapes left as they stand, with `at`
// moved past its closing mark; none when the text ends inside the string.
std::optional<std::string_view> string_at(std::string_view text, std::size_t& at) {
  // A backslash skips the byte after it as well, so an escaped quote does not end the string. A
  // backslash as the very last byte pushes at past the end, which counts as unterminated.
  const std::size_t start = ++at;
  while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
  if (at >= text.size()) return std::nullopt;
  // The post-increment leaves at just past the closing quote.
  return text.substr(start, at++ - start);
}

void skip_space(std::string_view text, std::size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
    ++at;
}

}  // namespace

// The scan tracks nesting depth and whether the next string at depth 1 is a key. Strings are
// consumed whole by string_at, so braces and commas inside them never change the depth. In
// {"a":{"theme":"dark"},"theme":"dark"} the inner "theme" at depth 2 is passed over, and the
// top-level one gives dark. A "theme" whose value is not a string, or a head cut inside a string,
// gives light.
StartTheme theme_in_workspace_head(std::string_view head) {
  std::size_t at = 0;
  skip_space(head, at);
  if (at >= head.size() || head[at] != '{') return StartTheme::light;
  ++at;
  int depth = 1;  // of the containers open at `at`; the workspace's own members are at depth 1
  bool key_expected = true;
  while (at < head.size() && depth > 0) {
    const char c = head[at];
    if (c == '"') {
      const auto text = string_at(head, at);
      if (!text) return StartTheme::light;
      // No ++at here: string_at has already moved past the string, including a value string at
      // depth 1 that follows its key.
      if (depth != 1 || !key_expected) continue;
      key_expected = false;
      skip_space(head, at);
      if (at >= head.size() || head[at] != ':') return StartTheme::light;
      ++at;
      // For another member the value is left to the general loop, which walks over nested
      // containers by depth until a depth-1 comma expects the next key.
      if (json_string_text(*text) != "theme") continue;
      skip_space(head, at);
      if (at >= head.size() || head[at] != '"') return StartTheme::light;
      const auto value = string_at(head, at);
      return value && json_string_text(*value) == "dark" ? StartTheme::dark : StartTheme::light;
    }
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (c == ',' && depth == 1) key_expected = true;
    ++at;
  }
  return StartTheme::light;
}

// Each file is judged from its start as loading judges it whole; the backup is read only when the main file
// does not hold a workspace.
StartTheme stored_start_theme(const std::string& data_dir) {
  // The backup is examined only when the main file's start does not look like a workspace;
  // otherwise it is passed as absent, and load_source then picks the main file.
  std::string main_head, backup_head;
  const auto main = storage::examine_start(data_dir + "/" + storage::kMainFile, kThemeHeadBytes, main_head);
  const auto backup =
      main == storage::StoredState::workspace
          ? storage::StoredState::absent
          : storage::examine_start(data_dir + "/" + storage::kBackupFile, kThemeHeadBytes, backup_head);
  // The head of a longer file is judged a workspace when it begins with '{', so the chosen head
  // may still hold no "theme" member, which gives light.
  switch (storage::load_source(main, backup)) {
    case storage::LoadSource::main:
      return theme_in_workspace_head(main_head);
    case storage::LoadSource::backup:
      return theme_in_workspace_head(backup_head);
    case storage::LoadSource::none:
      break;
  }
  return StartTheme::light;
}

std::string_view theme_background(StartTheme theme) {
  return theme == StartTheme::dark ? "#111317" : "#f3f4f6";
}

bool invoke_handler(std::string_view name, const nlohmann::json& args, const dispatcher::Responder& respond,
                    const dispatcher::EventEmitter& emit) {
  // Returns dispatch_command's result unchanged.
  return dispatcher::dispatch_command(name, args, respond, emit);
}

std::string thread_failure_line(std::string_view system_error) {
  // The "8MiB" in this text matches kContextThreadStack.
  return "unable to create thread with 8MiB stack: " + std::string(system_error);
}

std::string context_failure_line(std::string_view error) {
  return "the generated application context failed during creation: " + std::string(error);
}

std::string build_failure_line(std::string_view error) {
  return "error while running " + std::string(config::kProductName) + ": " + std::string(error);
}

std::string setup_failure_line(std::string_view error) {
  return "Failed to setup app: " + std::string(error);
}

}  // namespace quenlar
