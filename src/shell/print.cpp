/*
 * Answers the page's print request in two steps. on_print takes its own references to the
 * operation and the parent window, copies the PDF path into a heap PendingPrint, and asks the web
 * view to run kPageMarginsScript. When the script answers, on_margins_read parses the text, hands
 * the margins to run and deletes the PendingPrint, which drops those references. run either writes
 * straight to the PDF file or opens the print dialog, in both cases on A4 portrait paper.
 */
#include "shell/print.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quenlar::print {

// Only the last @page rule found is kept, and sheets whose cssRules throw are skipped. Each margin
// is measured by setting it as the width of a hidden probe, then turned from CSS pixels to
// millimetres at 96 per inch, so "96px" gives 25.4 and "2cm" gives 20. The width is reset to "0"
// first so that a value the style rejects measures 0 rather than the previous margin.
const std::string_view kPageMarginsScript = R"JS((() => {
  let rule = null;
  for (const sheet of Array.from(document.styleSheets)) {
    let rules;
    try { rules = sheet.cssRules; } catch (e) { continue; }
    for (const r of Array.from(rules)) if (r.type === CSSRule.PAGE_RULE) rule = r;
  }
  if (!rule) return "";
  const probe = document.createElement("div");
  probe.style.position = "absolute";
  probe.style.visibility = "hidden";
  document.documentElement.appendChild(probe);
  const mm = (value) => {
    probe.style.width = "0";
    probe.style.width = value || "0";
    return (probe.getBoundingClientRect().width * 25.4) / 96;
  };
  const s = rule.style;
  const out = [s.marginTop, s.marginRight, s.marginBottom, s.marginLeft].map(mm).join(",");
  probe.remove();
  return out;
})())JS";

// The first three fields end at the next comma and the last runs to the end of the text. So
// "10,5,10,5" gives {10,5,10,5}, while "10,5,10" fails for want of a third comma. "10,5,10,5,1"
// fails because from_chars stops short of the end of its last field "5,1". An empty text fails at
// once.
std::optional<Margins> parse_margins(std::string_view text) {
  Margins out{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t end = i + 1 < out.size() ? text.find(',', at) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = text.substr(at, end - at);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // A field that is empty, has trailing characters, is NaN or infinite, or lies outside 0 to 100
    // rejects the whole answer, not just that margin.
    if (field.empty() || ec != std::errc() || ptr != field.data() + field.size() || !std::isfinite(value) ||
        value < 0 || value > 100)
      return std::nullopt;
    out[i] = value;
    at = end + 1;
  }
  return out;
}

// The caller owns the returned setup and must unref it, as run does. The margin order follows
// Margins: top, right, bottom, left.
GtkPageSetup* a4_page_setup(const Margins& m) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, m[0], GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, m[1], GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, m[2], GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, m[3], GTK_UNIT_MM);
  return setup;
}

namespace {

// What a print in progress owns: its operation and parent window by a reference of their own, the target's
// file by copy.
struct PendingPrint {
  WebKitPrintOperation* operation;
  PrintTarget target;
  // pending->target.parent is null when no window was given, so only a reference that on_print
  // actually took is dropped.
  ~PendingPrint() {
    g_object_unref(operation);
    if (target.parent) g_object_unref(target.parent);
  }
};

// Only logs the failure; nothing is retried or reported to the page.
void on_failed(WebKitPrintOperation*, GError* error, gpointer) {
  std::fprintf(stderr, "print failed: %s\n", error ? error->message : "unknown error");
}

// The paper size in the settings is taken from the page setup so the two agree. run drops its own
// references to the settings and the setup once both are handed to the operation.
void run(WebKitPrintOperation* operation, const PrintTarget& target, const Margins& margins) {
  GtkPageSetup* setup = a4_page_setup(margins);
  webkit_print_operation_set_page_setup(operation, setup);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_paper_size(settings, gtk_page_setup_get_paper_size(setup));
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), nullptr);
  if (!target.pdf_file.empty()) {
    // GTK's file printer writes the PDF; no dialog is shown.
    gchar* uri = g_filename_to_uri(target.pdf_file.c_str(), nullptr, nullptr);
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // For a path that g_filename_to_uri rejects, such as a relative one, the output URI is left
    // empty.
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri ? uri : "");
    g_free(uri);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_print(operation);
  } else {
    webkit_print_operation_set_print_settings(operation, settings);
    // target.parent may be null, in which case the dialog has no parent window.
    webkit_print_operation_run_dialog(operation, target.parent);
  }
  g_object_unref(settings);
  g_object_unref(setup);
}

// pending comes from on_print and is deleted here, so this callback has to run exactly once per
// print request. A script error, a non-string result or text that parse_margins rejects all end in
// zero margins, and the error is dropped without a report.
void on_margins_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingPrint*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  std::optional<Margins> margins;
  if (value && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    margins = parse_margins(text ? text : "");
    g_free(text);
  }
  if (value) g_object_unref(value);
  g_clear_error(&error);
  // Without a readable rule the paper keeps no margins of its own, as the page asked.
  run(pending->operation, pending->target, margins.value_or(Margins{}));
  delete pending;
}

}  // namespace

// Returning TRUE stops WebKit's own print handling. The operation and parent get references so
// they outlive this signal while the script runs. The target is copied because its storage belongs
// to the signal's connection. The script is passed with an explicit length, so its text needs no
// terminating null.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  const auto& target = *static_cast<const PrintTarget*>(data);
  auto* pending =
      new PendingPrint{WEBKIT_PRINT_OPERATION(g_object_ref(operation)),
                       {target.parent ? GTK_WINDOW(g_object_ref(target.parent)) : nullptr, target.pdf_file}};
  webkit_web_view_evaluate_javascript(view, kPageMarginsScript.data(),
                                      static_cast<gssize>(kPageMarginsScript.size()), nullptr, nullptr,
                                      nullptr, on_margins_read, pending);
  return TRUE;
}

}  // namespace quenlar::print
