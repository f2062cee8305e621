// The program as the update loop test installs it: the real page, web-view layer, command handler and close
// path, with the update tests' public key and certificate authority (made at build time, never in the
// repository) and an endpoint nothing answers in place of the compiled-in one. A test page script is read at
// start from the file that QUENLAR_E2E_SCRIPT names (none when unset, unreadable or empty), so the program
// the installer starts after an update runs it too. The page's console goes to standard output.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/app.h"
#include "update_e2e_keys.h"

int main() {
  quenlar::AppOptions options;
  if (const char* path = std::getenv("QUENLAR_E2E_SCRIPT")) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();
    if (in) options.extra_script = script.str();
  }
  options.console_to_stdout = true;
  quenlar::updater_ops::Settings settings = quenlar::updater_ops::compiled_settings();
  settings.endpoint = "https://127.0.0.1:9/latest.json";
  settings.pubkey = QUENLAR_E2E_UPDATE_PUBKEY;
  settings.ca_file = QUENLAR_E2E_UPDATE_CA;
  options.update_settings = settings;
  quenlar::run_app(options);
}
