// The floor under the program's start-up: a GTK window of the program's size holding a WebKitGTK web view
// that loads a minimal page whose script posts one message to the host. When the message arrives the program
// prints "FIRST-COMMAND" (the line bench/startup.py waits for) and the time since the process started, then
// ends.
//   bench_bare_webview
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kHandler = "bench";
constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head><body>"
    "<script>window.webkit.messageHandlers.bench.postMessage(\"ready\");</script></body></html>";

// Milliseconds since this process started, from its start time in /proc (clock ticks since boot).
double ms_since_process_start() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it start past its closing parenthesis.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  unsigned long long start_ticks = 0;
  for (int k = 3; k <= 22 && fields >> field; ++k)
    if (k == 22) start_ticks = std::stoull(field);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double now_ms = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  return now_ms - double(start_ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  const double ms = ms_since_process_start();
  std::printf("FIRST-COMMAND\n");
  std::printf("bare web view: first message %.0f ms after the process started\n", ms);
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  g_set_prgname("quenlar-bench-bare-webview");
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 920);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::bench", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(manager, kHandler);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
  g_object_unref(manager);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
