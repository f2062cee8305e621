// The program's web-view layer with a test page script and a few test commands, for the end-to-end tests and
// the start-up benchmark:  e2e_host SCRIPT.js
// The script runs at document end in the real embedded page; the page's console goes to standard output.
// Test commands: test_sleep {ms} answers after sleeping on the command thread; test_emit {event, count} emits
// count events 0..count-1 from a worker thread, then answers count from it. Every other name goes to the
// program's own handler. The first program command prints "FIRST-COMMAND" on standard output.
// With QUENLAR_E2E_PRINT_PDF set, the page's print is written to that PDF file without a dialog.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "shell/app.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_host SCRIPT.js\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream script;
  script << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "e2e_host: cannot read %s\n", argv[1]);
    return 2;
  }

  quenlar::AppOptions options;
  options.extra_script = script.str();
  options.console_to_stdout = true;
  // The page's print goes into this PDF file, without a dialog.
  if (const char* pdf = std::getenv("QUENLAR_E2E_PRINT_PDF")) options.print_to_pdf = pdf;
  options.handler = [](std::string_view name, const nlohmann::json& args,
                       const quenlar::dispatcher::Responder& respond,
                       const quenlar::dispatcher::EventEmitter& emit) -> bool {
    static std::atomic<bool> first{true};
    if (first.exchange(false)) {
      std::printf("FIRST-COMMAND\n");
      std::fflush(stdout);
    }
    using quenlar::dispatcher::Reply;
    if (name == "test_sleep") {
      const int ms = args.value("ms", 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      respond(Reply::success(ms));
      return true;
    }
    if (name == "test_emit") {
      const std::string event = args.value("event", std::string("test-event"));
      const int count = args.value("count", 0);
      std::thread([event, count, respond, emit] {
        for (int i = 0; i < count; ++i) emit(event, i);
        respond(Reply::success(count));
      }).detach();
      return true;
    }
    return quenlar::invoke_handler(name, args, respond, emit);
  };
  quenlar::run_app(options);
}
