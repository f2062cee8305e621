#include "shell/app.h"

#include <gio/gunixsocketaddress.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "common/fs_seam.h"
#include "common/process.h"
#include "office/warm_worker.h"
#include "page_extension/protocol.h"
#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/config.h"
#include "shell/icons.h"
#include "shell/native.h"
#include "shell/print.h"
#include "shell/startup.h"
#include "shell/threads.h"
#include "storage/storage.h"
#include "updater_ops/workers.h"

namespace quenlar {
namespace {

using dispatcher::Reply;
using nlohmann::json;

// How long closing waits for the page's close hook (its pending save) before it goes on: this long in a row
// in which both command lanes are idle and no command arrives. A large save goes in parts, one after the
// other, and the close waits for as long as they keep coming.
constexpr guint kCloseHookTimeoutMs = 3000;
constexpr guint kCloseTickMs = 100;
// How many times in a row the close hook runs. The web view hands the page one mouse or key event at a time,
// the next only once the page has taken the one before, so a click whose press reached the page just before
// the close may still hold its release (the change itself) in the view's queue behind the hook's script.
// Each further round comes after one more of those events; a hook with nothing pending answers at once.
constexpr int kCloseHookRounds = 3;
// The warm office worker starts in the background once the program has settled: this long after the window is
// up, at the first moment no command is running, and only where LibreOffice is installed. Start-up and the
// page's first loads are long done by then, and a clerk's first export seconds later finds it ready.
constexpr guint kWorkerPrestartDelayS = 5;

struct App {
  AppContext context;
  AppOptions options;
  std::string key;
  std::string bridge_script;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<CommandLanes> commands;
  std::unique_ptr<updater_ops::UpdateWorkers> updates;  // the update commands' threads
  Inbox inbox;
  bridge::EventListeners listeners;
  bool closing = false;
  bool closed = false;
  unsigned document = 0;  // counts the page loads; answers go only to the load that asked
  guint close_timer = 0;
  int close_hook_rounds = 0;  // how many times the page's close hook has been asked to run
  int reloads = 0;            // the page loaded again after its process ended, since reloads_since
  gint64 reloads_since = 0;
  guint close_idle_ms = 0;
  std::uint64_t close_seen_commands = 0;  // commands accepted on the lanes when the close tick last looked
  storage::InstanceLock instance;         // held for the life of the process
  GSocketService* wake_service = nullptr;
  StartTheme start_theme = StartTheme::light;  // the stored workspace's theme, until the page shows its own
};

[[noreturn]] void die(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(kStartupFailureExitCode);
}

// ---- Handing work to the main thread, in order

gboolean drain_inbox(gpointer data) {
  static_cast<App*>(data)->inbox.drain();
  return G_SOURCE_REMOVE;
}

void post_to_main(App& app, std::function<void()> task) {
  if (app.inbox.push(std::move(task))) g_idle_add_full(G_PRIORITY_DEFAULT, drain_inbox, &app, nullptr);
}

// ---- Replies

// One call of the page waiting for its answer. Answered exactly once; a call that nobody answered is failed
// when the last reference goes. The answer travels as a script through the web view, as events do: the host
// keeps no WebKit JavaScript object past the message's signal (WebKit drops the context of incoming values
// after a while without messages, and a value kept from it ends in a dead or destroyed engine).
struct PendingReply {
  App* app;
  std::uint64_t id;
  unsigned document;  // the page load the call came from
  std::atomic<bool> answered{false};
};

void send_on_main(const PendingReply& p, const std::string& script) {
  App& app = *p.app;
  // A closed window or a new page load has nobody waiting for it.
  if (app.closed || p.document != app.document) return;
  webkit_web_view_evaluate_javascript(app.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

std::shared_ptr<PendingReply> make_pending(App& app, std::uint64_t id) {
  auto* p = new PendingReply{&app, id, app.document};
  return std::shared_ptr<PendingReply>(p, [](PendingReply* p) {
    post_to_main(*p->app, [p] {
      if (!p->answered.exchange(true))
        send_on_main(*p, bridge::reply_script(p->id, Reply::failure("the command gave no answer")));
      delete p;
    });
  });
}

// A long text on its way to the program's extension in the web process, which hands it to the page. The bytes
// stay here until the message is answered: a web process without the extension answers with an error, and the
// text then goes as a script after all.
struct TextMessage {
  std::shared_ptr<PendingReply> pending;
  std::shared_ptr<GBytes> text;
};

void text_message_done(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<TextMessage> sent(static_cast<TextMessage*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (reply) {
    if (g_object_is_floating(reply)) g_object_ref_sink(reply);
    g_object_unref(reply);
  } else {
    g_error_free(error);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(sent->text.get(), &size));
    send_on_main(*sent->pending, bridge::text_reply_script(sent->pending->id, std::string_view(bytes, size)));
  }
}

void send_text_on_main(const std::shared_ptr<PendingReply>& p, const std::shared_ptr<GBytes>& text) {
  App& app = *p->app;
  if (app.closed || p->document != app.document) return;
  GVariant* parameters = g_variant_new("(t@ay)", static_cast<guint64>(p->id),
                                       g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, text.get(), TRUE));
  webkit_web_view_send_message_to_page(
      app.view, webkit_user_message_new(page_extension::kSettleTextMessage, parameters), nullptr,
      text_message_done, new TextMessage{p, text});
}

void answer(const std::shared_ptr<PendingReply>& p, Reply reply) {
  // A long text goes to the page as bytes, through the program's extension in the web process.
  if (std::string* text = bridge::message_text(reply)) {
    if (p->answered.exchange(true)) return;
    auto* kept = new std::string(std::move(*text));
    std::shared_ptr<GBytes> bytes(
        g_bytes_new_with_free_func(
            kept->data(), kept->size(), [](gpointer t) { delete static_cast<std::string*>(t); }, kept),
        g_bytes_unref);
    post_to_main(*p->app, [p, bytes] { send_text_on_main(p, bytes); });
    return;
  }
  // The script is made before the call counts as answered, on the thread that answers: building it never
  // throws, and a reply too large to build is answered with a failure, not left open.
  std::string script = bridge::reply_script(p->id, reply);
  if (p->answered.exchange(true)) return;
  post_to_main(*p->app, [p, script = std::move(script)] { send_on_main(*p, script); });
}

// A message that is no call of the page is answered at once, inside the signal, in the message's own
// context; the value is gone before the signal returns.
void refuse_at_once(JSCValue* message, WebKitScriptMessageReply* reply, const std::string& text) {
  const std::string envelope = bridge::envelope(Reply::failure(text));
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// ---- Events

void deliver_event(App& app, const std::string& name, const nlohmann::ordered_json& payload) {
  if (app.closed || !app.listeners.has(name)) return;
  const std::string script = bridge::emit_script(name, payload);
  webkit_web_view_evaluate_javascript(app.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

updater_ops::EventEmitter event_emitter(App& app) {
  return [&app](const std::string& name, const nlohmann::ordered_json& payload) {
    post_to_main(app, [&app, name, payload] { deliver_event(app, name, payload); });
  };
}

// ---- The command route

void run_program_call(App& app, const std::string& cmd, const json& args,
                      const std::shared_ptr<PendingReply>& pending) {
  const dispatcher::Responder respond = [pending](Reply r) { answer(pending, std::move(r)); };
  try {
    if (!app.options.handler(cmd, args, respond, event_emitter(app)))
      respond(Reply::failure(bridge::not_found_text(cmd)));
  } catch (const std::exception& e) {
    respond(Reply::failure(e.what()));
  } catch (...) {
    respond(Reply::failure("the command failed"));
  }
}

void route_program_call(App& app, bridge::ProgramCall call, const std::shared_ptr<PendingReply>& pending) {
  if (dispatcher::is_async_command(call.cmd)) {
    // The update commands run on the app's own workers and return at once; closing stops and joins them.
    const dispatcher::Responder respond = [pending](Reply r) { answer(pending, std::move(r)); };
    dispatcher::dispatch_command(call.cmd, call.args, respond, event_emitter(app), app.updates.get());
    return;
  }
  // Workspace storage keeps its own order on its own lane: a save never waits behind a long command.
  const auto lane =
      dispatcher::is_storage_command(call.cmd) ? CommandLanes::Lane::storage : CommandLanes::Lane::commands;
  const bool queued = app.commands->post(
      lane, [&app, call = std::move(call), pending] { run_program_call(app, call.cmd, call.args, pending); });
  if (!queued) answer(pending, Reply::failure("the program is closing"));
}

// The web-view layer's own commands: each decodes its record with the program's argument reader, then runs on
// the main thread and answers through `done`.
void open_dialog(App& app, const bridge::OpenDialogOptions& o, native::Done done) {
  native::open_dialog(GTK_WINDOW(app.window), o, std::move(done));
}
void save_dialog(App& app, const bridge::SaveDialogOptions& o, native::Done done) {
  native::save_dialog(GTK_WINDOW(app.window), o, std::move(done));
}
void message_box(App& app, const bridge::MessageOptions& o, native::Done done) {
  native::message_box(GTK_WINDOW(app.window), o, std::move(done));
}
void open_link(App&, const bridge::ShellOpenArgs& a, native::Done done) {
  native::open_link(a.path, std::move(done));
}
void listen(App& app, const bridge::ListenArgs& a, native::Done done) {
  done(Reply::success(app.listeners.add(a.event)));
}
void unlisten(App& app, const bridge::UnlistenArgs& a, native::Done done) {
  app.listeners.remove(a.event, a.id);
  done(Reply::success(nullptr));
}

using LayerRunner = void (*)(App& app, std::string_view name, const json& args, native::Done done);

template <typename Args, auto Handler>
void run_layer(App& app, std::string_view name, const json& args, native::Done done) {
  auto decoded = dispatcher::decode_args<Args>(name, args);
  if (!decoded) return done(Reply::failure(decoded.error()));
  Handler(app, *decoded, std::move(done));
}

struct LayerCommand {
  std::string_view name;
  LayerRunner run;
};

constexpr LayerCommand kLayerCommands[] = {
    {"dialog:open", run_layer<bridge::OpenDialogOptions, open_dialog>},
    {"dialog:save", run_layer<bridge::SaveDialogOptions, save_dialog>},
    {"dialog:message", run_layer<bridge::MessageOptions, message_box>},
    {"shell:open", run_layer<bridge::ShellOpenArgs, open_link>},
    {"event:listen", run_layer<bridge::ListenArgs, listen>},
    {"event:unlisten", run_layer<bridge::UnlistenArgs, unlisten>},
};

void route_layer_call(App& app, const bridge::LayerCall& call, const std::shared_ptr<PendingReply>& pending) {
  native::Done done = [pending](Reply r) { answer(pending, std::move(r)); };
  for (const auto& c : kLayerCommands)
    if (c.name == call.cmd) return c.run(app, c.name, call.args, std::move(done));
  done(Reply::failure(bridge::permission_text(call.cmd)));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  App& app = *static_cast<App*>(data);
  if (!jsc_value_is_string(message)) {
    refuse_at_once(message, reply, bridge::refused_caller_text());
    return TRUE;
  }
  char* raw = jsc_value_to_string(message);
  const std::string text = raw ? raw : "";
  g_free(raw);
  const char* uri = webkit_web_view_get_uri(app.view);
  auto route = bridge::route_call(text, app.key, uri && bridge::is_own_page_uri(uri));
  if (auto* refusal = std::get_if<bridge::Refusal>(&route)) {
    refuse_at_once(message, reply, refusal->text);
  } else if (auto* layer = std::get_if<bridge::LayerCall>(&route)) {
    route_layer_call(app, *layer, make_pending(app, layer->id));
  } else {
    auto& call = std::get<bridge::ProgramCall>(route);
    auto pending = make_pending(app, call.id);
    route_program_call(app, std::move(call), pending);
  }
  // An accepted call gets WebKit's empty reply; its answer follows through the web view.
  return TRUE;
}

// ---- The page's origin

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const App& app = *static_cast<const App*>(data);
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
  if (type.rfind("text/", 0) == 0) type += "; charset=utf-8";
  const std::size_t size = asset->bytes.size();
  auto* holder = new std::string(std::move(asset->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(
      holder->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy",
                              std::string(app.context.content_security_policy).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // No new windows; no navigation away from the page's own origin.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !bridge::may_navigate_to(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document starts without listeners and without calls waiting.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  App& app = *static_cast<App*>(data);
  app.listeners.clear();
  ++app.document;
}

// The page's process ended on its own (a crash, or the system took its memory): the window would stay blank.
// The page is loaded again and reads back what it had saved, as at a start; a page that keeps ending soon
// after it loads is left as it is, so that it does not take the machine with it.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const bool crashed = reason == WEBKIT_WEB_PROCESS_CRASHED;
  const gint64 now = g_get_monotonic_time();
  constexpr gint64 kWindowUs = 60 * G_USEC_PER_SEC;
  constexpr int kMostReloads = 3;  // in one minute
  if (now - app.reloads_since > kWindowUs) {
    app.reloads_since = now;
    app.reloads = 0;
  }
  const bool reload = !app.closing && app.reloads < kMostReloads;
  std::fprintf(stderr, "Quenlar Studio: the page's process %s; %s\n",
               crashed ? "crashed" : "ran out of memory",
               reload ? "the page is loaded again." : "the page is not loaded again.");
  std::fflush(stderr);
  if (!reload) return;
  ++app.reloads;
  webkit_web_view_reload(view);
}

// ---- Closing

void finish_close(App& app) {
  if (app.closed) return;
  app.closed = true;
  if (app.close_timer) g_source_remove(app.close_timer);
  app.close_timer = 0;
  gtk_widget_hide(app.window);
  app.updates->stop_and_join();    // a running download ends; nothing of it is written or started
  app.commands->drain_and_stop();  // both lanes finish what was asked, the flush included
  // A save or an export in parts that the page never finished leaves no temporary file behind; the stored
  // files stay. A stored text held for a load in parts, or a backup held for a restore, is let go.
  storage::workspace_parted_save().discard();
  storage::backup_parted_export().discard();
  storage::workspace_parted_load().release();
  storage::backup_parted_import().release();
  gtk_main_quit();
}

void run_close_hook(App& app);

void on_close_hook_done(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  g_clear_error(&error);
  App& app = *static_cast<App*>(data);
  if (app.closed) return;
  if (app.close_hook_rounds < kCloseHookRounds) {
    run_close_hook(app);
    return;
  }
  finish_close(app);
}

void run_close_hook(App& app) {
  ++app.close_hook_rounds;
  webkit_web_view_call_async_javascript_function(
      app.view, bridge::kBeforeCloseScript.data(), static_cast<gssize>(bridge::kBeforeCloseScript.size()),
      nullptr, nullptr, nullptr, nullptr, on_close_hook_done, &app);
}

gboolean on_close_tick(gpointer data) {
  App& app = *static_cast<App*>(data);
  const std::uint64_t accepted = app.commands->accepted();
  if (accepted != app.close_seen_commands) {
    app.close_seen_commands = accepted;
    app.close_idle_ms = 0;
  } else if (app.commands->idle()) {
    app.close_idle_ms += kCloseTickMs;
  }
  if (app.close_idle_ms < kCloseHookTimeoutMs) return G_SOURCE_CONTINUE;
  app.close_timer = 0;
  finish_close(app);
  return G_SOURCE_REMOVE;
}

// The normal close path, for the window's close button and for the update's installer start alike: the page
// flushes its pending save first.
void begin_close(App& app) {
  if (app.closing) return;
  app.closing = true;
  dispatcher::stop_long_commands();  // a running folder scan ends at once
  app.close_seen_commands = app.commands->accepted();
  app.close_timer = g_timeout_add(kCloseTickMs, on_close_tick, &app);
  run_close_hook(app);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  begin_close(*static_cast<App*>(data));
  return TRUE;
}

// While a modal chooser or box of ours is open, the toolkit drops the window's close request. It is seen here
// first: the open dialogs are closed (each answered as cancelled), then the window closes as usual.
void on_gdk_event(GdkEvent* event, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (event->type == GDK_DELETE && app.window && event->any.window == gtk_widget_get_window(app.window) &&
      native::close_open_dialogs()) {
    post_to_main(app, [&app] { begin_close(app); });  // after the dialogs' answers
    return;
  }
  gtk_main_do_event(event);
}

// ---- The warm office worker

gboolean on_worker_prestart_tick(gpointer data) {
  App& app = *static_cast<App*>(data);
  if (app.closing) return G_SOURCE_REMOVE;
  if (!app.commands->idle()) return G_SOURCE_CONTINUE;
  if (office::office_program_folder()) office::shared_worker().prestart();
  return G_SOURCE_REMOVE;
}

// ---- One data folder, one running program

gboolean on_wake(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  App& app = *static_cast<App*>(data);
  // The second start is told what happened: a closing program brings nothing forward.
  std::string_view answer = storage::kWakeClosing;
  if (app.window && !app.closing) {
    gtk_window_present(GTK_WINDOW(app.window));
    answer = storage::kWakeRaised;
  }
  g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), answer.data(),
                            answer.size(), nullptr, nullptr, nullptr);
  return FALSE;
}

// A second start on the same data folder connects here to bring this window forward.
void listen_for_second_start(App& app, const std::string& data_dir) {
  const std::string path = fs::join(data_dir, storage::kWakeSocket);
  ::unlink(path.c_str());  // left by an earlier run; this program holds the lock now
  GSocketAddress* address = g_unix_socket_address_new(path.c_str());
  GSocketService* service = g_socket_service_new();
  GError* error = nullptr;
  if (g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error)) {
    g_signal_connect(service, "incoming", G_CALLBACK(on_wake), &app);
    g_socket_service_start(service);
    app.wake_service = service;
  } else {
    g_clear_error(&error);  // the window cannot be brought forward then; the lock still holds
    g_object_unref(service);
  }
  g_object_unref(address);
}

// While the program that holds the lock closes, a second start waits for it to end and then takes the lock.
bool wait_for_data_folder(App& app, const std::string& dir) {
  std::fprintf(stderr, "Quenlar Studio is closing with this data folder; waiting for it to end.\n");
  std::fflush(stderr);
  constexpr auto kPoll = std::chrono::milliseconds(100);
  constexpr int kTries = 600;  // a minute: closing waits for the page's save and the running command
  for (int i = 0; i < kTries; ++i) {
    std::this_thread::sleep_for(kPoll);
    if (app.instance.acquire(dir) == storage::InstanceLock::Outcome::acquired) return true;
  }
  return false;
}

// Takes the data folder's lock, or hands over to the program that holds it and ends this one at once, before
// any file of the folder is read or written.
std::optional<std::string> claim_data_folder(App& app) {
  auto dir = storage::app_data_dir();
  if (!dir) return std::nullopt;  // the commands report this themselves
  switch (app.instance.acquire(*dir)) {
    case storage::InstanceLock::Outcome::acquired:
      return *dir;
    case storage::InstanceLock::Outcome::unavailable:
      return std::nullopt;
    case storage::InstanceLock::Outcome::held_elsewhere:
      break;
  }
  const storage::WakeAnswer answer = storage::wake_running_instance(*dir);
  if (answer == storage::WakeAnswer::raised) {
    std::fprintf(
        stderr, "Quenlar Studio is already running with this data folder; its window was brought forward.\n");
  } else if (answer == storage::WakeAnswer::closing && wait_for_data_folder(app, *dir)) {
    return *dir;  // the program that was closing has ended
  } else {
    std::fprintf(stderr, "%s\n", storage::kAlreadyRunningText);
  }
  std::fflush(stderr);
  _exit(0);
}

// ---- Start-up

// The web process paints the page with the GPU on a pool of worker threads by default. When such a thread
// ends, Debian 12's GL dispatch library can abort the whole web process ("dispatch->currentThreads >= 0"),
// and the clerk sees the page blank and load again in the middle of typing. The page is painted on the web
// process's own thread instead, which lives as long as the page does. A value the environment already gives
// is kept.
void paint_without_gpu_worker_threads() { g_setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "0", FALSE); }

GdkPixbuf* pixbuf_from_png(const unsigned char* data, std::size_t size) {
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr);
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
  gtk_window_set_default_icon_list(icons);
  gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

void add_user_script(const App& app, WebKitUserContentManager* manager, const std::string& source,
                     WebKitUserScriptInjectionTime when) {
  const std::string own_page = std::string(app.context.page_url) + "*";
  const gchar* allow[] = {own_page.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, when, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// The first size of the window on the primary monitor (else the first one), within its work area.
WindowPlacement window_placement(const AppContext& c) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return initial_window_placement(c, area.width, area.height);
}

// The window and the web view take the page's background of the stored theme before the page has loaded, so
// a clerk who chose the dark theme never sees a white window at start.
void paint_start_theme(const App& app, GtkWidget* window, WebKitWebView* view) {
  const std::string colour(theme_background(app.start_theme));
  GtkCssProvider* css = gtk_css_provider_new();
  const std::string rule = "window { background-color: " + colour + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  GdkRGBA rgba{};
  if (gdk_rgba_parse(&rgba, colour.c_str())) webkit_web_view_set_background_color(view, &rgba);
}

// The window "main" and its web view, created when the event loop starts.
Status setup_window(App& app) {
  // The program's name for the window system and for the web view's own data folders.
  g_set_prgname(std::string(config::kPackageName).c_str());
  g_set_application_name(std::string(app.context.product_name).c_str());
  GError* error = nullptr;
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
    const std::string text = error ? error->message : "cannot open display";
    g_clear_error(&error);
    return fail(text);
  }
  const AppContext& c = app.context;
  const std::string scheme(c.scheme);

  WebKitWebContext* web_context = webkit_web_context_get_default();
  webkit_web_context_set_preferred_languages(web_context, kPageLanguages);
  // Long answers reach the page through the program's extension in the web process, from its folder beside
  // the program; without it (or when the program cannot tell its own folder) they go as scripts.
  if (const std::string extension_folder = process::beside_program(page_extension::kFolderName);
      !extension_folder.empty() && g_file_test(extension_folder.c_str(), G_FILE_TEST_IS_DIR))
    webkit_web_context_set_web_extensions_directory(web_context, extension_folder.c_str());
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_scheme_request, &app, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context),
                                                        scheme.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window) return fail("the main window could not be created");
  app.window = window;
  gtk_window_set_title(GTK_WINDOW(window), std::string(c.window_title).c_str());
  gtk_window_set_role(GTK_WINDOW(window), std::string(c.window_label).c_str());
  const WindowPlacement placement = window_placement(c);
  gtk_window_set_default_size(GTK_WINDOW(window), placement.width, placement.height);
  if (placement.maximise) gtk_window_maximize(GTK_WINDOW(window));
  gtk_window_set_resizable(GTK_WINDOW(window), c.resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), c.decorated);
  GdkGeometry hints{};
  hints.min_width = c.min_width;
  hints.min_height = c.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  set_icons(GTK_WINDOW(window));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &app);
  gdk_event_handler_set(on_gdk_event, &app, nullptr);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  g_signal_connect(manager,
                   ("script-message-with-reply-received::" + std::string(bridge::kHandlerName)).c_str(),
                   G_CALLBACK(on_script_message), &app);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          manager, std::string(bridge::kHandlerName).c_str(), nullptr))
    return fail("the page's command channel could not be registered");
  add_user_script(app, manager, app.bridge_script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  // The page's root element carries the dark class from its first paint; once the workspace has loaded, the
  // page keeps the class in line with the workspace's own theme.
  if (app.start_theme == StartTheme::dark)
    add_user_script(app, manager, "document.documentElement.classList.add(\"dark\");",
                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  if (!app.options.extra_script.empty())
    add_user_script(app, manager, app.options.extra_script, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);

  GtkWidget* view_widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                                   "user-content-manager", manager, nullptr));
  g_object_unref(manager);
  if (!view_widget) return fail("the web view could not be created");
  auto* view = WEBKIT_WEB_VIEW(view_widget);
  app.view = view;
  paint_start_theme(app, window, view);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, app.options.console_to_stdout);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(native::on_script_dialog), window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &app);
  g_signal_connect_data(
      view, "print", G_CALLBACK(print::on_print),
      new print::PrintTarget{GTK_WINDOW(window), app.options.print_to_pdf},
      [](gpointer target, GClosure*) { delete static_cast<print::PrintTarget*>(target); }, GConnectFlags(0));

  gtk_container_add(GTK_CONTAINER(window), view_widget);
  webkit_web_view_load_uri(view, std::string(c.page_url).c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  g_timeout_add_seconds(kWorkerPrestartDelayS, on_worker_prestart_tick, &app);
  return ok_status();
}

}  // namespace

std::vector<std::string_view> layer_command_names() {
  std::vector<std::string_view> out;
  for (const auto& c : kLayerCommands) out.push_back(c.name);
  return out;
}

void run() { run_app(AppOptions{}); }

void run_app(const AppOptions& options) {
  paint_without_gpu_worker_threads();  // before any other thread runs: the environment is changed here
  // The configuration is built on a thread of its own with a large stack, and joined at once.
  std::optional<Result<AppContext>> built;
  const Status started =
      run_on_thread(kContextThreadStack, "generate-context", [&built] { built.emplace(generate_context()); });
  if (!started) die(thread_failure_line(started.error()));
  if (!built || !built->ok())
    die(context_failure_line(built ? built->error() : "the thread ended without a result"));

  // The application: the context, the command handler, the per-run key and the bridge made from it.
  // Lives until the process ends: replies and workers may still reach it while the process exits.
  App& app = *new App{};
  app.context = built->value();
  app.options = options;
  if (!app.options.handler) app.options.handler = invoke_handler;
  app.key = bridge::generate_key();
  if (app.key.empty()) die(build_failure_line("the random source could not be initialised"));
  app.bridge_script = bridge::bridge_script(app.key);
  app.commands = std::make_unique<CommandLanes>();
  updater_ops::UpdateHost updates;
  if (options.update_settings) updates.settings = *options.update_settings;
  updates.request_exit = [&app] { post_to_main(app, [&app] { begin_close(app); }); };
  app.updates = std::make_unique<updater_ops::UpdateWorkers>(std::move(updates));

  const auto data_dir = claim_data_folder(app);
  if (data_dir) app.start_theme = stored_start_theme(*data_dir);
  // The stored workspace is read while the window and the page start; the page's first load takes it. What
  // a save cut off in an earlier run left behind goes first: this program alone holds the folder now.
  if (data_dir) {
    app.commands->post(CommandLanes::Lane::storage, [&app] {
      storage::remove_leftover_temp_files(app.instance);
      storage::workspace_parted_load().prepare();
    });
  }
  const Status setup = setup_window(app);
  if (!setup) die(setup_failure_line(setup.error()));
  if (data_dir) listen_for_second_start(app, *data_dir);
  gtk_main();
  // The command lanes and the update workers have finished; the office workers are ended and waited for, so
  // none outlives the program.
  office::shutdown_shared_workers();
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace quenlar
