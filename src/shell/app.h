#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dispatcher/dispatcher.h"
#include "updater_ops/updater.h"

namespace quenlar {

// Starts the program and gives the main thread to the event loop; never returns.
[[noreturn]] void run();

// How the web-view layer hands a program command over; answers through respond, false for an unknown name.
using CommandHandler =
    std::function<bool(std::string_view name, const nlohmann::json& args,
                       const dispatcher::Responder& respond, const dispatcher::EventEmitter& emit)>;

// What run() uses; the end-to-end tests and the start-up benchmark build their own host from the same layer.
struct AppOptions {
  CommandHandler handler;          // empty: invoke_handler
  std::string extra_script;        // injected after the bridge at document end; empty in the program
  bool console_to_stdout = false;  // the page's console messages on standard output
  // The update settings; none: the compiled-in ones. Only the update end-to-end test's program sets its own
  // (its test key, authority and an endpoint that is never reached).
  std::optional<updater_ops::Settings> update_settings;
  // The page's print goes into this PDF file without a dialog; empty in the program.
  std::string print_to_pdf;
};

[[noreturn]] void run_app(const AppOptions& options);

// The names of the web-view layer's own commands, in the order of their table.
std::vector<std::string_view> layer_command_names();

}  // namespace quenlar
