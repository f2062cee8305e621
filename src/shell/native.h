#pragma once
// Native pieces of the web-view layer: file choosers, message boxes, the page's alert and confirm, links
// opened with the default program. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "dispatcher/dispatcher.h"
#include "shell/bridge.h"

namespace quenlar::native {

using Done = std::function<void(dispatcher::Reply)>;

// Answer the chosen path, or null when cancelled.
void open_dialog(GtkWindow* parent, const bridge::OpenDialogOptions& options, Done done);
void save_dialog(GtkWindow* parent, const bridge::SaveDialogOptions& options, Done done);
// Answers null once the box is closed.
void message_box(GtkWindow* parent, const bridge::MessageOptions& options, Done done);
// Answers null once the default program was started, or the launcher's error.
void open_link(const std::string& uri, Done done);

// Closes every chooser and box still on screen, each answered as cancelled; false when none was open. A modal
// one makes the toolkit drop the window's close request, so the window asks here first.
bool close_open_dialogs();

// WebKitWebView "script-dialog": alert and confirm as native message boxes; other kinds keep the default.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer parent_window);

}  // namespace quenlar::native
