// The system file chooser for a page's <input type=file>. WebKit's own chooser shows only the
// files that match the MIME types of the input's accept attribute, and hides its extensions
// (accept=".pdf,image/png" shows PNGs only); this one offers the page's filter first and every
// file after it, as browsers do, modal to the view's window.
#include "framework/backends/gtk/file_chooser.hpp"

#include <memory>

namespace kestrin::framework {
namespace {

struct Chooser {
  gtk::GObjectPtr<WebKitFileChooserRequest> request;
};

// The dialog's answer handler owns it (and so the reference to the request) until the dialog goes.
void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  WebKitFileChooserRequest* request = chooser->request.get();
  std::vector<std::string> files;
  if (response == GTK_RESPONSE_ACCEPT) {
    files = gtk::chosen_paths(GTK_FILE_CHOOSER(dialog));
  }
  answer_file_chooser_request(request, files, webkit_file_chooser_request_get_select_multiple(request));
  gtk::destroy_window(GTK_WINDOW(dialog));
}

// The filter made from the input's accept attribute, serialised, or null.
gtk::VariantPtr accepted_filter(WebKitFileChooserRequest* request) {
  GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request);
  if (!filter) return nullptr;
  // Serialising a filter needs a name, and the chooser shows it; WebKit's has none.
  if (!gtk_file_filter_get_name(filter)) gtk_file_filter_set_name(filter, "Accepted files");
  return gtk::VariantPtr(g_variant_ref_sink(gtk_file_filter_to_gvariant(filter)));
}

}  // namespace

std::vector<std::string> accepted_filter_entries(WebKitFileChooserRequest* request) {
  std::vector<std::string> out;
  gtk::VariantPtr variant = accepted_filter(request);
  if (!variant) return out;
  GVariantIter* rules_out = nullptr;
  const char* name = nullptr;
  g_variant_get(variant.get(), "(&sa(us))", &name, &rules_out);
  gtk::VariantIterPtr rules(rules_out);
  guint32 kind = 0;
  const char* rule = nullptr;
  while (g_variant_iter_next(rules.get(), "(u&s)", &kind, &rule)) out.emplace_back(rule);
  return out;
}

void answer_file_chooser_request(WebKitFileChooserRequest* request, std::vector<std::string> files,
                                 bool multiple) {
  if (files.empty()) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  // A chooser for one file gets one.
  if (!multiple) files.resize(1);
  std::vector<const char*> names;
  for (const std::string& file : files) names.push_back(file.c_str());
  names.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, names.data());
}

void run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request) {
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  GtkWindow* parent = gtk::window_of(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_file_chooser_dialog_new(multiple ? "Select Files" : "Select File", parent,
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  GtkFileChooser* files = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(files, multiple);
  if (gtk::VariantPtr variant = accepted_filter(request)) {
    gtk::add_new_filter(files, gtk_file_filter_new_from_gvariant(variant.get()));
    GtkFileFilter* any = gtk_file_filter_new();
    gtk_file_filter_set_name(any, "All files");
    gtk_file_filter_add_pattern(any, "*");
    gtk::add_new_filter(files, any);
  }
  if (const gchar* const* selected = webkit_file_chooser_request_get_selected_files(request)) {
    if (selected[0]) gtk::select_path(files, selected[0]);
  }
  gtk::connect_owned(dialog, "response", G_CALLBACK(on_response), std::make_unique<Chooser>(Chooser{gtk::ref(request)}));
  gtk::show_window(GTK_WINDOW(dialog));
}

}  // namespace kestrin::framework
