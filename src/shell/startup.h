#pragma once
// The pieces of start-up that need no display: the application context, the command handler, the texts of the
// start-up failures.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "dispatcher/dispatcher.h"
#include "shell/assets.h"

namespace quenlar {

// Everything the web-view layer is built from; built once at start, never changed.
struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view window_label;
  std::string_view window_title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool resizable = true, maximisable = true, decorated = true, file_drops = false;
  std::string_view page_url;
  std::string_view scheme;
  std::string_view content_security_policy;
  std::span<const std::string_view> permitted_layer_commands;
  std::span<const assets::EmbeddedAsset> assets;
  std::string_view script_hash;
};

// The window's first inner size on a monitor whose work area (the screen less panels and docks) is given: the
// context's size where it fits; otherwise the work area, never below the minimum size, and maximised, so the
// window manager fits it to the work area with its frame.
struct WindowPlacement {
  int width = 0, height = 0;
  bool maximise = false;
};
WindowPlacement initial_window_placement(const AppContext& context, int area_width, int area_height);

// The languages the web view announces and formats dates and numbers in: the page is Vietnamese whatever the
// system language.
inline constexpr const char* kPageLanguages[] = {"vi-VN", "vi", nullptr};

// The colour theme the window and the web view start in, before the page has loaded the workspace: the one
// the stored workspace names. Only the start of the stored text is read: the page writes the member "theme"
// right after the schema version, and a workspace of hundreds of megabytes is never read whole before the
// window shows.
enum class StartTheme { light, dark };
inline constexpr std::size_t kThemeHeadBytes = 16u * 1024u;
// The theme named by the top-level member "theme" within the start of a workspace text (name and value
// compared as JSON texts, escapes read); light when the member is not there, is not "dark", or lies beyond
// the given text.
StartTheme theme_in_workspace_head(std::string_view head);
// The theme of the workspace that loading will give, from the start of the file it will read it from: the
// workspace file, or its backup when the workspace file is missing, blank, unreadable or no workspace, as
// loading decides. Nothing waits: only regular files are read. Light when neither holds a workspace.
StartTheme stored_start_theme(const std::string& data_dir);
// The page's background colour of each theme, as "#rrggbb".
std::string_view theme_background(StartTheme theme);

// Stack of the thread that builds the context.
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

Result<AppContext> generate_context();

// The program's one command handler, registered with the web-view layer.
bool invoke_handler(std::string_view name, const nlohmann::json& args, const dispatcher::Responder& respond,
                    const dispatcher::EventEmitter& emit);

// The lines written to standard error before the process ends with exit code 101.
std::string thread_failure_line(std::string_view system_error);
std::string context_failure_line(std::string_view error);
std::string build_failure_line(std::string_view error);
std::string setup_failure_line(std::string_view error);

inline constexpr int kStartupFailureExitCode = 101;

}  // namespace quenlar
