#include "dispatcher/dispatcher.h"

#include "lib/config.h"

namespace quenlar::dispatcher {

bool is_async_command(std::string_view name) {
  return name == "check_for_update" || name == "download_and_install_update";
}

bool dispatch_command(std::string_view name, const nlohmann::json&, const Responder& respond,
                      const EventEmitter&) {
  if (name == "get_app_version") {
    respond(Reply::success(std::string(config::kVersion)));
    return true;
  }
  return false;
}

}  // namespace quenlar::dispatcher
