// Runs one host command the way the page's call reaches it, for tests that drive the host from the page's
// side: reads {"cmd": NAME, "args": {...}} from the file named by the first argument, hands it to the
// dispatcher and prints the reply envelope ({"ok":true,"value":…} or {"ok":false,"error":"…"}) on one line.
// Exit codes: 0 answered, 2 the command is not handled, 3 the request file cannot be read.
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

#include "dispatcher/dispatcher.h"

int main(int argc, char** argv) {
  using quenlar::dispatcher::Reply;
  if (argc != 2) {
    std::fprintf(stderr, "usage: dispatch_request REQUEST.json\n");
    return 3;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json request = nlohmann::json::parse(text.str(), nullptr, false);
  if (!in || request.is_discarded() || !request.is_object() || !request.contains("cmd") ||
      !request["cmd"].is_string()) {
    std::fprintf(stderr, "dispatch_request: %s is not a request\n", argv[1]);
    return 3;
  }
  const nlohmann::json args = request.value("args", nlohmann::json::object());

  // The update commands answer from a worker thread; wait for whichever answer comes.
  std::mutex lock;
  std::condition_variable answered;
  std::optional<Reply> reply;
  const bool handled = quenlar::dispatcher::dispatch_command(
      request["cmd"].get<std::string>(), args,
      [&](Reply r) {
        std::lock_guard<std::mutex> guard(lock);
        reply = std::move(r);
        answered.notify_all();
      },
      [](const std::string&, const nlohmann::json&) {});
  if (!handled) {
    std::fprintf(stderr, "dispatch_request: command not handled\n");
    return 2;
  }
  std::unique_lock<std::mutex> guard(lock);
  answered.wait(guard, [&] { return reply.has_value(); });
  std::cout << reply->envelope() << '\n';
  return 0;
}
