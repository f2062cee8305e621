#include "shell/startup.h"

#include <algorithm>

#include "shell/bridge.h"
#include "shell/config.h"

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
  if (!assets::find("/index.html")) return fail("the embedded assets hold no index.html");
  return c;
}

WindowPlacement initial_window_placement(const AppContext& context, int area_width, int area_height) {
  if (area_width <= 0 || area_height <= 0 || (context.width <= area_width && context.height <= area_height))
    return {context.width, context.height, false};
  return {std::clamp(area_width, context.min_width, context.width),
          std::clamp(area_height, context.min_height, context.height), true};
}

bool invoke_handler(std::string_view name, const nlohmann::json& args, const dispatcher::Responder& respond,
                    const dispatcher::EventEmitter& emit) {
  return dispatcher::dispatch_command(name, args, respond, emit);
}

std::string thread_failure_line(std::string_view system_error) {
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
