// The program with the update test's settings compiled in (a key and a certificate authority made at build
// time, an endpoint that nothing answers), and a test page script:  update_e2e_app SCRIPT.js Everything else
// is the real program: its page, its web-view layer, its command handler and close path.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/app.h"
#include "update_e2e_keys.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: update_e2e_app SCRIPT.js\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream script;
  script << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "update_e2e_app: cannot read %s\n", argv[1]);
    return 2;
  }
  quenlar::AppOptions options;
  options.extra_script = script.str();
  options.console_to_stdout = true;
  quenlar::updater_ops::Settings settings = quenlar::updater_ops::compiled_settings();
  settings.endpoint = "https://127.0.0.1:9/latest.json";
  settings.pubkey = QUENLAR_E2E_UPDATE_PUBKEY;
  settings.ca_file = QUENLAR_E2E_UPDATE_CA;
  options.update_settings = settings;
  quenlar::run_app(options);
}
