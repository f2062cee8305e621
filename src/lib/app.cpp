/*
 * Opens the program's single GTK window with a WebKit view, serves the page from the program's own
 * URI scheme, and carries every call the page posts on its message channel to an answer. A call is
 * checked by bridge::route_call, then sent to a native dialog or listener change on the main
 * thread, or to the handler (queued on the command thread unless the dispatcher marks it async).
 * Answers and events from any thread reach WebKit only through post_to_main, which runs tasks on
 * the main loop in the order they were pushed. Closing runs the page's close hook, waits for idle
 * command time, drains the command queue and leaves the loop.
 */
#include "lib/app.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>
#include <string>

#include "lib/assets.h"
#include "lib/bridge.h"
#include "lib/config.h"
#include "lib/icons.h"
#include "lib/native.h"
#include "lib/startup.h"
#include "lib/threads.h"
#include "office/warm_worker.h"

namespace quenlar {
namespace {

using dispatcher::Reply;
using nlohmann::json;

// How long closing waits for the page's close hook (its pending save) before it goes on. Only time in which the
// command thread is idle counts: behind a long command the page's saves wait there, not in the page.
constexpr guint kCloseHookTimeoutMs = 3000;
// Interval of the close timer, and the amount of idle time added per tick in which the command
// queue is idle: 3000 / 100 means 30 idle ticks before closing goes on without the hook.
constexpr guint kCloseTickMs = 100;
// The warm office worker starts in the background once the program has settled: this long after the window is
// up, at the first moment no command is running, and only where LibreOffice is installed. Start-up and the
// page's first loads are long done by then, and a clerk's first export seconds later finds it ready.
constexpr guint kWorkerPrestartDelayS = 5;

// Process-wide state reached through g_app by every GLib callback, none of which receives it as
// user data; all fields except inbox and commands are touched only on the main thread.
struct App {
  AppContext context;
  AppOptions options;
  std::string key;
  std::string bridge_script;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<CommandQueue> commands;
  // Tasks pushed from any thread and run on the main thread by drain_inbox.
  Inbox inbox;
  // Listener ids the page registered per event name; deliver_event drops events nobody listens to.
  bridge::EventListeners listeners;
  // Set once a close request was seen, so later ones and the worker prestart are ignored.
  bool closing = false;
  // Set by finish_close; after it no event script is evaluated in the view.
  bool closed = false;
  // Source id of the close tick, zero when none runs; reset before removal so finish_close never
  // removes a source twice.
  guint close_timer = 0;
  guint close_idle_ms = 0;
};

// Set before setup_window connects any signal and never freed, since the process ends with _exit.
App* g_app = nullptr;  // one per process, created by run_app

// Used only before the event loop starts; the line goes to stderr and the process exits with the
// start-up failure code.
[[noreturn]] void die(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(kStartupFailureExitCode);
}

// ---- Handing work to the main thread, in order -------------------------------------------------------------

gboolean drain_inbox(gpointer) {
  // Runs every task queued so far, then removes this idle source.
  g_app->inbox.drain();
  return G_SOURCE_REMOVE;
}

void post_to_main(std::function<void()> task) {
  // An idle source is added only when push returns true, so one drain can serve several pushes;
  // each drain removes its source, and a later push that returns true schedules the next.
  if (g_app->inbox.push(std::move(task))) g_idle_add_full(G_PRIORITY_DEFAULT, drain_inbox, nullptr, nullptr);
}

// ---- Replies ---------------------------------------------------------------------------------------------------

// One call of the page waiting for its answer. Answered exactly once; a call that nobody answered is failed when
// the last reference goes. The WebKit objects are only touched on the main thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* js;
  // Atomic because answer may run on the command thread while the last reference drops elsewhere;
  // exchange lets exactly one side send.
  std::atomic<bool> answered{false};
};

// Main thread only: wraps the envelope text as a JS string and completes the page's promise.
void send_on_main(PendingReply* p, const std::string& envelope) {
  JSCValue* value = jsc_value_new_string(p->js, envelope.c_str());
  webkit_script_message_reply_return_value(p->reply, value);
  g_object_unref(value);
}

// Takes its own references to the reply and the JS context, so both outlive the signal handler
// until the deleter below releases them.
std::shared_ptr<PendingReply> make_pending(WebKitScriptMessageReply* reply, JSCValue* message) {
  auto* p = new PendingReply{webkit_script_message_reply_ref(reply),
                             JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
  // The deleter may run on any thread, so the release and any fallback answer are posted to the
  // main thread; a call whose handler dropped its responder without answering gets "the command
  // gave no answer".
  return std::shared_ptr<PendingReply>(p, [](PendingReply* p) {
    post_to_main([p] {
      if (!p->answered.exchange(true)) send_on_main(p, bridge::envelope(Reply::failure("the command gave no answer")));
      webkit_script_message_reply_unref(p->reply);
      g_object_unref(p->js);
      delete p;
    });
  });
}

// The envelope is built on the caller's thread; only the WebKit call is posted. The captured
// shared_ptr keeps the PendingReply alive until the send has run, so the deleter's cleanup is
// queued after it.
void answer(const std::shared_ptr<PendingReply>& p, Reply reply) {
  // A second answer for the same call is dropped.
  if (p->answered.exchange(true)) return;
  post_to_main([p, text = bridge::envelope(reply)] { send_on_main(p.get(), text); });
}

// ---- Events ----------------------------------------------------------------------------------------------------

void deliver_event(const std::string& name, const json& payload) {
  // Skips the script when the view is gone or no listener was registered for this name.
  if (g_app->closed || !g_app->listeners.has(name)) return;
  const std::string script = bridge::emit_script(name, payload);
  webkit_web_view_evaluate_javascript(g_app->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void emit_event(const std::string& name, const json& payload) {
  // Callable from any thread; name and payload are copied into the task.
  post_to_main([name, payload] { deliver_event(name, payload); });
}

// ---- The command route -----------------------------------------------------------------------------------------

void run_program_call(const CommandHandler& handler, const std::string& cmd, const json& args,
                      const std::shared_ptr<PendingReply>& pending) {
  // The responder may be kept by the handler and called later from another thread; answer makes
  // every call after the first a no-op.
  const dispatcher::Responder respond = [pending](Reply r) { answer(pending, std::move(r)); };
  try {
    // A false return means the handler knows no such command. An exception after the handler
    // already responded produces no second answer.
    if (!handler(cmd, args, respond, emit_event)) respond(Reply::failure(bridge::not_found_text(cmd)));
  } catch (const std::exception& e) {
    respond(Reply::failure(e.what()));
  } catch (...) {
    respond(Reply::failure("the command failed"));
  }
}

void route_program_call(bridge::ProgramCall call, const std::shared_ptr<PendingReply>& pending) {
  // Refers into g_app, which lives for the whole process, so queued tasks may hold it by
  // reference.
  const CommandHandler& handler = g_app->options.handler;
  // Async commands run here on the main thread and hand their work to their own thread; all others
  // are serialised on the command thread.
  if (dispatcher::is_async_command(call.cmd)) {
    // Starts its own worker thread and returns at once.
    run_program_call(handler, call.cmd, call.args, pending);
    return;
  }
  const bool queued = g_app->commands->post([&handler, call = std::move(call), pending] {
    run_program_call(handler, call.cmd, call.args, pending);
  });
  // post returns false once the queue is stopping, and the page is then told the program is
  // closing.
  if (!queued) answer(pending, Reply::failure("the program is closing"));
}

void route_layer_call(const bridge::LayerCall& call, const std::shared_ptr<PendingReply>& pending) {
  // Runs on the main thread. Each branch decodes its arguments first and answers a decoding error
  // at once without opening anything.
  const std::string& cmd = call.cmd;
  native::Done done = [pending](Reply r) { answer(pending, std::move(r)); };
  GtkWindow* parent = GTK_WINDOW(g_app->window);
  if (cmd == "dialog:open") {
    auto o = bridge::decode_open_options(cmd, call.args);
    if (!o) return done(Reply::failure(o.error()));
    native::open_dialog(parent, *o, std::move(done));
  } else if (cmd == "dialog:save") {
    auto o = bridge::decode_save_options(cmd, call.args);
    if (!o) return done(Reply::failure(o.error()));
    native::save_dialog(parent, *o, std::move(done));
  } else if (cmd == "dialog:message") {
    auto o = bridge::decode_message_options(cmd, call.args);
    if (!o) return done(Reply::failure(o.error()));
    native::message_box(parent, *o, std::move(done));
  } else if (cmd == "shell:open") {
    auto uri = bridge::decode_shell_open(cmd, call.args);
    if (!uri) return done(Reply::failure(uri.error()));
    native::open_link(*uri, std::move(done));
  } else if (cmd == "event:listen") {
    auto event = bridge::decode_event_name(cmd, call.args);
    if (!event) return done(Reply::failure(event.error()));
    // The reply value is the new listener id, which the page later sends back with event:unlisten.
    done(Reply::success(g_app->listeners.add(*event)));
  } else if (cmd == "event:unlisten") {
    auto event = bridge::decode_event_name(cmd, call.args);
    if (!event) return done(Reply::failure(event.error()));
    auto id = bridge::decode_listener_id(cmd, call.args);
    if (!id) return done(Reply::failure(id.error()));
    // An id that is unknown or registered under another event name is ignored; the call still
    // succeeds.
    g_app->listeners.remove(*event, *id);
    done(Reply::success(nullptr));
  } else {
    // Reached by a layer command that route_call let through but that has no branch here.
    done(Reply::failure(bridge::permission_text(cmd)));
  }
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  // Made first so that every path, refusals included, answers the page's promise exactly once.
  auto pending = make_pending(reply, message);
  if (!jsc_value_is_string(message)) {
    answer(pending, Reply::failure(bridge::refused_caller_text()));
    return TRUE;
  }
  char* raw = jsc_value_to_string(message);
  const std::string text = raw ? raw : "";
  g_free(raw);
  // The caller counts as the own page only while the view's current URI lies under the page
  // origin; a missing URI refuses the call.
  const char* uri = webkit_web_view_get_uri(g_app->view);
  auto route = bridge::route_call(text, g_app->key, uri && bridge::is_own_page_uri(uri));
  if (auto* refusal = std::get_if<bridge::Refusal>(&route)) {
    answer(pending, Reply::failure(refusal->text));
  } else if (auto* layer = std::get_if<bridge::LayerCall>(&route)) {
    route_layer_call(*layer, pending);
  } else {
    route_program_call(std::move(std::get<bridge::ProgramCall>(route)), pending);
  }
  // TRUE tells WebKit the reply object is kept and answered later.
  return TRUE;
}

// ---- The page's origin -----------------------------------------------------------------------------------------

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  // A missing path is served as the empty path, which assets::serve may refuse like any unknown
  // one.
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  auto asset = assets::serve(path ? path : "");
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset missing");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // A custom scheme decodes text as Latin-1 unless told otherwise.
  std::string type = asset->content_type;
  // For example "text/html" becomes "text/html; charset=utf-8", while "application/javascript"
  // stays as given.
  if (type.rfind("text/", 0) == 0) type += "; charset=utf-8";
  const std::size_t size = asset->bytes.size();
  // The bytes move into a heap string owned by the GBytes and freed by its free function when the
  // last reference goes, so no copy is made.
  auto* holder = new std::string(std::move(asset->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(holder->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); },
                                             holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Every served asset, not only the page, carries the context's Content-Security-Policy.
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(g_app->context.content_security_policy).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  // The request now holds what it needs; these unrefs drop only this function's references.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Responses are left to WebKit's default handling; only navigation and new-window decisions are
  // checked.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // No new windows; no navigation away from the page's own origin.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !bridge::may_navigate_to(uri)) {
    // Ignored decisions cancel the load; returning TRUE stops WebKit's default handling.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// Listener ids are not reset by the clear, so ids stay unique across reloads.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // A new document starts without listeners.
  if (event == WEBKIT_LOAD_COMMITTED) g_app->listeners.clear();
}

// ---- Closing ---------------------------------------------------------------------------------------------------

void finish_close() {
  // Reached from both the hook's completion and the close tick; only the first call acts.
  if (g_app->closed) return;
  g_app->closed = true;
  // The tick clears close_timer before calling here, so its source is not removed while it is
  // being dispatched.
  if (g_app->close_timer) g_source_remove(g_app->close_timer);
  g_app->close_timer = 0;
  gtk_widget_hide(g_app->window);
  // Blocks the main thread until the command thread has run every queued task; gtk_main then
  // returns in run_app.
  g_app->commands->drain_and_stop();  // the command thread finishes what was asked, the flush included
  gtk_main_quit();
}

// Result and error are both discarded: closing goes on whether the page's hook succeeded, failed
// or threw.
void on_close_hook_done(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  g_clear_error(&error);
  finish_close();
}

gboolean on_close_tick(gpointer) {
  // Ticks spent while a command runs are not counted, so a ten-second command pushes the timeout
  // back by ten seconds.
  if (g_app->commands->idle()) g_app->close_idle_ms += kCloseTickMs;
  if (g_app->close_idle_ms < kCloseHookTimeoutMs) return G_SOURCE_CONTINUE;
  // Cleared before finish_close so it does not remove this source; returning G_SOURCE_REMOVE ends
  // it.
  g_app->close_timer = 0;
  finish_close();
  return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  // TRUE keeps GTK from destroying the window; the window is hidden only in finish_close.
  if (g_app->closing) return TRUE;
  g_app->closing = true;
  // The timer starts before the hook, so a hook that never completes still ends in finish_close.
  g_app->close_timer = g_timeout_add(kCloseTickMs, on_close_tick, nullptr);
  // Runs the bridge's close script in the page; its completion calls on_close_hook_done.
  webkit_web_view_call_async_javascript_function(g_app->view, bridge::kBeforeCloseScript.data(),
                                                 static_cast<gssize>(bridge::kBeforeCloseScript.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_close_hook_done, nullptr);
  return TRUE;
}

// ---- The warm office worker ---------------------------------------------------------------------------------

gboolean on_worker_prestart_tick(gpointer) {
  // Once closing has begun no worker is started.
  if (g_app->closing) return G_SOURCE_REMOVE;
  // While commands run, the timeout repeats every kWorkerPrestartDelayS seconds until an idle
  // moment.
  if (!g_app->commands->idle()) return G_SOURCE_CONTINUE;
  // Without an office program folder the source ends without starting anything.
  if (office::office_program_folder()) office::shared_worker().prestart();
  return G_SOURCE_REMOVE;
}

// ---- Start-up --------------------------------------------------------------------------------------------------

GdkPixbuf* pixbuf_from_png(const unsigned char* data, std::size_t size) {
  // The stream wraps the static image bytes without copying and without a free function.
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr);
  // Returns null when the image does not decode; set_icons skips such images.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
  g_object_unref(stream);
  return pixbuf;
}

void set_icons(GtkWindow* window) {
  GList* icons = nullptr;
  const std::pair<const unsigned char*, std::size_t> images[] = {{icons::kIconSmall, icons::kIconSmallSize},
                                                                   {icons::kIconLarge, icons::kIconLargeSize}};
  for (const auto& [data, size] : images)
    if (GdkPixbuf* p = pixbuf_from_png(data, size)) icons = g_list_append(icons, p);
  // GTK takes its own references to the pixbufs, so the list and this function's references are
  // released right after.
  gtk_window_set_default_icon_list(icons);
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

void add_user_script(WebKitUserContentManager* manager, const std::string& source,
                     WebKitUserScriptInjectionTime when) {
  // The scripts are injected only into the top frame and only for URLs under the page URL, not
  // into other origins the view might show.
  const std::string own_page = std::string(g_app->context.page_url) + "*";
  const gchar* allow[] = {own_page.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// The window "main" and its web view, created when the event loop starts.
Status setup_window() {
  // The program's name for the window system and for the web view's own data folders.
  g_set_prgname(std::string(config::kPackageName).c_str());
  // Both names are set before gtk_init so they apply from the first window-system connection.
  g_set_application_name(std::string(g_app->context.product_name).c_str());
  GError* error = nullptr;
  // Fails when no display can be opened; the error text is returned for run_app to report.
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    const std::string text = error ? error->message : "cannot open display";
    g_clear_error(&error);
    return fail(text);
  }
  const AppContext& c = g_app->context;
  const std::string scheme(c.scheme);

  WebKitWebContext* web_context = webkit_web_context_get_default();
  // Requests for the scheme are answered by serve_scheme_request; marking it secure lets the page
  // use features WebKit limits to secure origins.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_scheme_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context),
                                                         scheme.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return fail("the main window could not be created");
  g_app->window = window;
  gtk_window_set_title(GTK_WINDOW(window), std::string(c.window_title).c_str());
  gtk_window_set_role(GTK_WINDOW(window), std::string(c.window_label).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), c.width, c.height);
  gtk_window_set_resizable(GTK_WINDOW(window), c.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), c.decorated);
  GdkGeometry hints{};
  hints.min_width = c.min_width;
  hints.min_height = c.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  set_icons(GTK_WINDOW(window));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), nullptr);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // The detailed signal name ties this handler to the channel named kHandlerName; it is connected
  // before the handler is registered.
  g_signal_connect(manager, ("script-message-with-reply-received::" + std::string(bridge::kHandlerName)).c_str(),
                   G_CALLBACK(on_script_message), nullptr);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, std::string(bridge::kHandlerName).c_str(), nullptr))
    return fail("the page's command channel could not be registered");
  // The bridge runs before any page script so it can capture the page's globals first; the
  // optional extra script runs after the document is parsed.
  add_user_script(manager, g_app->bridge_script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  if (!g_app->options.extra_script.empty())
    add_user_script(manager, g_app->options.extra_script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);

  GtkWidget* view_widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                   "user-content-manager", manager, nullptr));
  // The view now holds the manager; this drops the creator's reference.
  g_object_unref(manager);
  if (!view_widget) return fail("the web view could not be created");
  auto* view = WEBKIT_WEB_VIEW(view_widget);
  g_app->view = view;
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // No inspector and no script-opened windows; console output goes to stdout only when the options
  // ask for it.
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, g_app->options.console_to_stdout);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(native::on_script_dialog), window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);

  gtk_container_add(GTK_CONTAINER(window), view_widget);
  webkit_web_view_load_uri(view, std::string(c.page_url).c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  // First prestart check five seconds after the window is presented.
  g_timeout_add_seconds(kWorkerPrestartDelayS, on_worker_prestart_tick, nullptr);
  return ok_status();
}

}  // namespace

// Runs with the default options, so the default command handler is used.
void run() { run_app(AppOptions{}); }

void run_app(const AppOptions& options) {
  // The configuration is built on a thread of its own with a large stack, and joined at once.
  std::optional<Result<AppContext>> built;
  // run_on_thread joins before returning, so built is safe to read right after.
  const Status started = run_on_thread(kContextThreadStack, "generate-context", [&built] {
    built.emplace(generate_context());
  });
  if (!started) die(thread_failure_line(started.error()));
  // A thread that started but left no result is reported like a failed context.
  if (!built || !built->ok()) die(context_failure_line(built ? built->error() : "the thread ended without a result"));

  // The application: the context, the command handler, the per-run key and the bridge made from it.
  g_app = new App{};
  g_app->context = built->value();
  g_app->options = options;
  // Callers may pass no handler; invoke_handler is then used.
  if (!g_app->options.handler) g_app->options.handler = invoke_handler;
  g_app->key = bridge::generate_key();
  // An empty key would refuse every call, so the program stops instead.
  if (g_app->key.empty()) die(build_failure_line("the random source could not be initialised"));
  g_app->bridge_script = bridge::bridge_script(g_app->key);
  g_app->commands = std::make_unique<CommandQueue>();

  const Status setup = setup_window();
  if (!setup) die(setup_failure_line(setup.error()));
  // Returns after finish_close quits the loop, with the command queue already drained.
  gtk_main();
  // The command thread has finished: the office worker is ended and waited for, so none outlives the program.
  office::shared_worker().shutdown();
  // An update worker may still run, so no static destructors are run under it.
  std::fflush(nullptr);
  // Exits without running static destructors or atexit handlers; buffered output was flushed just
  // before.
  _exit(0);
}

}  // namespace quenlar
