// Loaded by WebKit into the program's web process. It carries long texts that answer the page's calls: the
// program sends a text's bytes as one message, and the text is made here straight from them for the page's
// engine. A script holding the same text as a literal costs the web process two to three times as long to
// carry and read.
#include <webkit2/webkit-web-extension.h>

#include "page_extension/protocol.h"

namespace {

using quenlar::page_extension::kSettleTextMessage;

// Hands the text to window.__QUENLAR_HOST__.__settleText(id, text) in the page's own world. A page without
// the bridge (another document, or the bridge refused) is left alone.
void settle_text(WebKitWebPage* page, double id, GBytes* text) {
  // Marked as going away in later WebKit interfaces; this one keeps it, and the page has one frame.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!frame) return;
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* host = jsc_context_get_value(context, "__QUENLAR_HOST__");
  if (jsc_value_is_object(host) && jsc_value_object_has_property(host, "__settleText")) {
    JSCValue* value = jsc_value_new_string_from_bytes(context, text);
    JSCValue* result = jsc_value_object_invoke_method(host, "__settleText", G_TYPE_DOUBLE, id, JSC_TYPE_VALUE,
                                                      value, G_TYPE_NONE);
    if (result) g_object_unref(result);
    g_object_unref(value);
    jsc_context_clear_exception(context);
  }
  g_object_unref(host);
  g_object_unref(context);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kSettleTextMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tay)"))) {
    guint64 id = 0;
    GVariant* bytes = nullptr;
    g_variant_get(parameters, "(t@ay)", &id, &bytes);
    GBytes* text = g_variant_get_data_as_bytes(bytes);
    settle_text(page, static_cast<double>(id), text);
    g_bytes_unref(text);
    g_variant_unref(bytes);
  }
  webkit_user_message_send_reply(message, webkit_user_message_new(kSettleTextMessage, nullptr));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
