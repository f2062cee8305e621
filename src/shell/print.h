#pragma once
// The page's own print (window.print): the sheets go through WebKitGTK's print operation on A4 portrait paper
// with the page margins of the page's CSS @page rule. WebKitGTK lays pages out with the margins of the page
// setup only, so the host reads the rule's margins from the page and sets them there. Main thread only.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quenlar::print {

// Where a print goes: the GTK print dialog, or (for the tests) straight into a PDF file without a dialog.
struct PrintTarget {
  GtkWindow* parent = nullptr;
  std::string pdf_file;  // empty: the dialog
};

// Page margins in millimetres: top, right, bottom, left.
using Margins = std::array<double, 4>;

// The script that reads the margins of the last @page rule of the page, in millimetres, as
// "top,right,bottom,left" (an empty text when the page has no such rule).
extern const std::string_view kPageMarginsScript;

// The script's answer as margins: four numbers, each between 0 and 100 mm; anything else is no answer.
std::optional<Margins> parse_margins(std::string_view text);

// The page setup of every print: A4 portrait with the given margins.
GtkPageSetup* a4_page_setup(const Margins& margins);

// WebKitWebView "print": reads the page's margins, then runs the operation for the target; stops WebKit's own
// handling. `target` belongs to the signal's connection; the print in progress keeps its own copy.
gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer target);

}  // namespace quenlar::print
