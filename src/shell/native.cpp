/*
 * Shows the GTK dialogs the page asks for (file choosers, message boxes, and the page's own alert
 * and confirm) and opens links with the default program. Each request answers once through a
 * heap-allocated Done callback. Every dialog on screen is kept in one shared list, so
 * close_open_dialogs can answer all of them as cancelled before the window closes. Each response
 * handler disconnects itself, takes its dialog off the list and schedules the release on idle, so
 * the object outlives the signal emission that reported it.
 */
#include "shell/native.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "shell/config.h"

namespace quenlar::native {
namespace {

using dispatcher::Reply;

// Each entry becomes one named filter whose patterns come from extension_pattern, so the match
// ignores letter case.
void add_filters(GtkFileChooser* chooser, const std::vector<bridge::FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions)
      gtk_file_filter_add_pattern(filter, bridge::extension_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// g_file_test follows symbolic links, so a link to a folder counts as a folder.
bool is_dir(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

// The choosers and boxes on screen, so that a close request of the window can close them first.
std::vector<GObject*>& open_dialogs() {
  // A function-local static built on first use. It holds plain pointers and no references; each
  // dialog is kept alive by the reference it was opened with.
  static std::vector<GObject*> dialogs;
  return dialogs;
}

void forget(GObject* dialog) {
  auto& open = open_dialogs();
  // Removes every entry for this dialog; one that is not listed is left alone.
  open.erase(std::remove(open.begin(), open.end(), dialog), open.end());
}

// A dialog is released once the handling of its response has returned, never inside it.
gboolean release_dialog(gpointer dialog) {
  // Message boxes are widgets and are destroyed first; a native chooser is not a widget and is
  // only unreffed. The unref drops the reference taken at creation or by g_object_ref_sink.
  if (GTK_IS_WIDGET(dialog)) gtk_widget_destroy(GTK_WIDGET(dialog));
  g_object_unref(dialog);
  return G_SOURCE_REMOVE;
}

void release_later(GObject* dialog) {
  // The dialog leaves the list at once, so a later close_open_dialogs does not answer it twice,
  // while the object itself lives until the idle callback runs.
  forget(dialog);
  g_idle_add(release_dialog, dialog);  // takes the reference the dialog was opened with
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<Done*>(data);
  g_signal_handlers_disconnect_by_data(dialog, data);  // answered once
  // Any answer other than accept, or an accept with no file name, is success with null, which the
  // page reads as cancelled. The callback runs after the dialog has left the list but before it is
  // destroyed, and done is freed after it.
  Reply reply = Reply::success(nullptr);
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      reply = Reply::success(std::string(path));
      g_free(path);
    }
  }
  release_later(G_OBJECT(dialog));
  (*done)(std::move(reply));
  delete done;
}

void show_chooser(GtkFileChooserNative* chooser, Done done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The Done moves to the heap to outlive this call, and on_chooser_response deletes it. The
  // chooser is listed before it is shown, so a close request during its display finds it.
  g_signal_connect(chooser, "response", G_CALLBACK(on_chooser_response), new Done(std::move(done)));
  open_dialogs().push_back(G_OBJECT(chooser));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// A box of ours: kept by a reference of its own until its response handling has returned.
void show_box(GtkWidget* box, GCallback on_response, gpointer data) {
  // Takes a reference of its own, sinking a floating one if there is one; release_dialog drops it
  // after the response handling.
  g_object_ref_sink(box);
  g_signal_connect(box, "response", on_response, data);
  open_dialogs().push_back(G_OBJECT(box));
  gtk_widget_show(box);
}

GtkWidget* new_message_box(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                           const std::string& text, const std::string& title) {
  // The text goes through "%s", so percent signs in a page's message are shown rather than read as
  // format directives.
  GtkWidget* box =
      gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                             buttons, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return box;
}

// Any answer, OK or closing the box, is success with null. The box is hidden at once and destroyed
// later on idle.
void on_message_box_response(GtkDialog* box, gint, gpointer data) {
  auto* done = static_cast<Done*>(data);
  g_signal_handlers_disconnect_by_data(box, data);  // answered once
  gtk_widget_hide(GTK_WIDGET(box));
  release_later(G_OBJECT(box));
  (*done)(Reply::success(nullptr));
  delete done;
}

void on_script_box_response(GtkDialog* box, gint response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  g_signal_handlers_disconnect_by_data(box, data);  // answered once
  // Only a confirm carries an answer: confirmed exactly when OK was pressed, so closing the box or
  // close_open_dialogs gives false.
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  gtk_widget_hide(GTK_WIDGET(box));
  release_later(G_OBJECT(box));
  // Closing lets the page's script go on; the unref then drops the reference taken in
  // on_script_dialog.
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

void on_link_launched(GObject*, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<Done*>(data);
  GError* error = nullptr;
  // A failure carries the GError's message when there is one, else a fixed text; done is deleted
  // on either path.
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*done)(Reply::success(nullptr));
  } else {
    (*done)(Reply::failure(error ? error->message : "the link could not be opened"));
    g_clear_error(&error);
  }
  delete done;
}

}  // namespace

// Filters are skipped for folder selection. default_path chooses the start: an existing folder
// opens in it, an existing file is preselected, and for a missing path its parent folder is used
// if it exists, so a missing "/home/u/new.docx" opens /home/u.
void open_dialog(GtkWindow* parent, const bridge::OpenDialogOptions& o, Done done) {
  const auto action = o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(o.title ? o.title->c_str() : nullptr, parent, action, nullptr, nullptr);
  auto* fc = GTK_FILE_CHOOSER(chooser);
  if (!o.directory) add_filters(fc, o.filters);
  if (o.default_path && !o.default_path->empty()) {
    const std::string& path = *o.default_path;
    if (is_dir(path)) {
      gtk_file_chooser_set_current_folder(fc, path.c_str());
    } else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
      gtk_file_chooser_set_filename(fc, path.c_str());
    } else {
      const std::string parent_dir = std::filesystem::path(path).parent_path().string();
      if (!parent_dir.empty() && is_dir(parent_dir))
        gtk_file_chooser_set_current_folder(fc, parent_dir.c_str());
    }
  }
  show_chooser(chooser, std::move(done));
}

// GTK asks before overwriting. A default_path that is not a folder is split: an existing parent
// becomes the start folder and the last part is proposed as the name, whether or not the file
// exists. "/tmp/out.docx" starts in /tmp with out.docx filled in; "out.docx" alone only fills in
// the name, because its parent is empty.
void save_dialog(GtkWindow* parent, const bridge::SaveDialogOptions& o, Done done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(o.title ? o.title->c_str() : nullptr, parent,
                                                              GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  auto* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  add_filters(fc, o.filters);
  if (o.default_path && !o.default_path->empty()) {
    const std::string& path = *o.default_path;
    if (is_dir(path)) {
      gtk_file_chooser_set_current_folder(fc, path.c_str());
    } else {
      const std::filesystem::path p(path);
      const std::string parent_dir = p.parent_path().string();
      if (!parent_dir.empty() && is_dir(parent_dir))
        gtk_file_chooser_set_current_folder(fc, parent_dir.c_str());
      const std::string name = p.filename().string();
      if (!name.empty()) gtk_file_chooser_set_current_name(fc, name.c_str());
    }
  }
  show_chooser(chooser, std::move(done));
}

// Info unless Warning or Error is asked for; the title falls back to the product name.
void message_box(GtkWindow* parent, const bridge::MessageOptions& o, Done done) {
  GtkMessageType type = GTK_MESSAGE_INFO;
  if (o.kind == bridge::MessageKind::Warning) type = GTK_MESSAGE_WARNING;
  if (o.kind == bridge::MessageKind::Error) type = GTK_MESSAGE_ERROR;
  GtkWidget* box = new_message_box(parent, type, GTK_BUTTONS_OK, o.text,
                                   o.title.value_or(std::string(config::kProductName)));
  show_box(box, G_CALLBACK(on_message_box_response), new Done(std::move(done)));
}

void open_link(const std::string& uri, Done done) {
  // Asynchronous with no parent window; done is freed in on_link_launched.
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_link_launched,
                                          new Done(std::move(done)));
}

// Only alert and confirm are drawn here; returning FALSE leaves every other kind to WebKit's own
// handling. The extra reference keeps the script dialog alive until on_script_box_response answers
// it and drops it.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent_window) {
  const auto kind = webkit_script_dialog_get_dialog_type(dialog);
  if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  const bool confirm = kind == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* box =
      new_message_box(GTK_WINDOW(parent_window), confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK,
                      webkit_script_dialog_get_message(dialog), std::string(config::kProductName));
  webkit_script_dialog_ref(dialog);
  show_box(box, G_CALLBACK(on_script_box_response), dialog);
  return TRUE;
}

bool close_open_dialogs() {
  // Each answers as cancelled (a chooser null, a confirm false) through its own response handling, which
  // takes it off the list.
  const std::vector<GObject*> open = open_dialogs();
  for (GObject* dialog : open) {
    if (GTK_IS_NATIVE_DIALOG(dialog)) {
      gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));  // emits no response of its own
      // The response is sent by hand with the delete-event code, which on_chooser_response treats
      // like any answer other than accept.
      g_signal_emit_by_name(dialog, "response", GTK_RESPONSE_DELETE_EVENT);
    } else {
      // Emits the box's response signal, reaching on_message_box_response or
      // on_script_box_response.
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    }
  }
  return !open.empty();
}

}  // namespace quenlar::native
