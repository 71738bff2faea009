// The system file chooser for a page's <input type=file>. WebKit's own chooser shows only the
// files that match the MIME types of the input's accept attribute, and hides its extensions
// (accept=".pdf,image/png" shows PNGs only); this one offers the page's filter first and every
// file after it, as browsers do, modal to the view's window.
#include "framework/gtk/file_chooser.hpp"

namespace kestrin::framework {
namespace {

struct Chooser {
  gtk::GObjectPtr<WebKitFileChooserRequest> request;
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* chooser = static_cast<Chooser*>(data);
  WebKitFileChooserRequest* request = chooser->request.get();
  std::vector<std::string> files;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* name = names; name; name = name->next) files.emplace_back(static_cast<char*>(name->data));
    g_slist_free_full(names, g_free);
  }
  answer_file_chooser_request(request, files, webkit_file_chooser_request_get_select_multiple(request));
  delete chooser;  // the reference to the request
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The filter made from the input's accept attribute, serialised (a new reference), or null.
GVariant* accepted_filter(WebKitFileChooserRequest* request) {
  GtkFileFilter* filter = webkit_file_chooser_request_get_mime_types_filter(request);
  if (!filter) return nullptr;
  // Serialising a filter needs a name, and the chooser shows it; WebKit's has none.
  if (!gtk_file_filter_get_name(filter)) gtk_file_filter_set_name(filter, "Accepted files");
  return g_variant_ref_sink(gtk_file_filter_to_gvariant(filter));
}

}  // namespace

std::vector<std::string> accepted_filter_entries(WebKitFileChooserRequest* request) {
  std::vector<std::string> out;
  GVariant* variant = accepted_filter(request);
  if (!variant) return out;
  GVariantIter* rules = nullptr;
  const char* name = nullptr;
  g_variant_get(variant, "(&sa(us))", &name, &rules);
  guint32 kind = 0;
  const char* rule = nullptr;
  while (g_variant_iter_next(rules, "(u&s)", &kind, &rule)) out.emplace_back(rule);
  g_variant_iter_free(rules);
  g_variant_unref(variant);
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
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(multiple ? "Select Files" : "Select File", parent,
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                  "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  GtkFileChooser* files = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(files, multiple);
  if (GVariant* variant = accepted_filter(request)) {
    gtk_file_chooser_add_filter(files, gtk_file_filter_new_from_gvariant(variant));
    g_variant_unref(variant);
    GtkFileFilter* any = gtk_file_filter_new();
    gtk_file_filter_set_name(any, "All files");
    gtk_file_filter_add_pattern(any, "*");
    gtk_file_chooser_add_filter(files, any);
  }
  if (const gchar* const* selected = webkit_file_chooser_request_get_selected_files(request)) {
    if (selected[0]) gtk_file_chooser_select_filename(files, selected[0]);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), new Chooser{gtk::ref(request)});
  gtk_widget_show(dialog);
}

}  // namespace kestrin::framework
