// The program as the update test installs it: the real web-view layer and the program's own commands, with a
// test page script read at start from the file that QUENLAR_E2E_SCRIPT names (none when unset or unreadable).
// The page's console goes to standard output. Only the update test builds this, never a release.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lib/app.h"

int main() {
  quenlar::AppOptions options;
  if (const char* path = std::getenv("QUENLAR_E2E_SCRIPT")) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();
    if (in) options.extra_script = script.str();
  }
  options.console_to_stdout = true;
  quenlar::run_app(options);
}
