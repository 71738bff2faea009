// A page's requests that reach the desktop: printing, choosing files and the context menu. Each
// asks the builder options' stand-ins first; the product sets none, which leaves every request to
// the system's dialogs (WebKit's print dialog, the shell's file chooser), modal to the view's
// window. The context menu's report, and on GTK 4 the print dialog's modality, are each
// toolkit's own (gtk3/gtk3_page_requests.cpp, gtk4/gtk4_page_requests.cpp).
#include <memory>
#include <string>
#include <vector>

#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/file_chooser.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {
namespace {

struct PrintJob {
  const BuilderOptions* options = nullptr;
  std::string path;
  std::string error;
  // The operation lives until it has finished, whatever the view does with its own reference.
  gtk::GObjectPtr<WebKitPrintOperation> running;
};

PrintJob& print_job(WebKitPrintOperation* operation) {
  return *static_cast<PrintJob*>(g_object_get_data(G_OBJECT(operation), "kestrin-print"));
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  const auto& options = *static_cast<const BuilderOptions*>(data);
  std::optional<std::string> path = options.print_to_file ? options.print_to_file() : std::nullopt;
  if (!path) return FALSE;
  auto settings = gtk::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), "Print to File");
  gtk::CharsPtr uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
  if (!uri) {
    if (options.print_to_file_done) options.print_to_file_done(*path, "not an absolute file name");
    return TRUE;
  }
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings.get());

  gtk::attach_owned(operation, "kestrin-print", std::make_unique<PrintJob>(PrintJob{&options, *path, {}, gtk::ref(operation)}));
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation* self, GError* error, gpointer) {
                     print_job(self).error = error && error->message ? error->message : "printing failed";
                   }),
                   nullptr);
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* self, gpointer) {
                     PrintJob& job = print_job(self);
                     if (job.options->print_to_file_done) job.options->print_to_file_done(job.path, job.error);
                     // Last: the operation (and the job with it) may go once the signal is over.
                     auto done = std::move(job.running);
                   }),
                   nullptr);
  webkit_print_operation_print(operation);
  return TRUE;
}

gboolean on_run_file_chooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer data) {
  const auto& options = *static_cast<const BuilderOptions*>(data);
  FileChooserAsk ask;
  ask.multiple = webkit_file_chooser_request_get_select_multiple(request);
  ask.filter = accepted_filter_entries(request);
  std::optional<std::vector<std::string>> files;
  if (options.answer_file_chooser) files = options.answer_file_chooser(ask);
  if (files) {
    answer_file_chooser_request(request, std::move(*files), ask.multiple);
  } else {
    run_file_chooser(view, request);
  }
  return TRUE;
}

void unref_enum_class(GEnumClass* type) { g_type_class_unref(type); }
using EnumClassPtr = gtk::Handle<GEnumClass, unref_enum_class>;

}  // namespace

std::string context_menu_action_name(WebKitContextMenuAction action) {
  EnumClassPtr type(static_cast<GEnumClass*>(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION)));
  GEnumValue* value = g_enum_get_value(type.get(), action);
  return value ? value->value_nick : std::to_string(int(action));
}

void connect_desktop_behaviour(WebKitWebView* view, gtk::GtkBackend& backend) {
  // The options live with the backend, which outlives every view.
  const BuilderOptions* options = &backend.options.stand_ins;
  WebKitWebContext* context = webkit_web_view_get_context(view);
  if (!g_object_get_data(G_OBJECT(context), "kestrin-spelling")) {
    g_object_set_data(G_OBJECT(context), "kestrin-spelling", GINT_TO_POINTER(1));
    // Loading the dictionaries holds the main thread for a while: it runs once the loop has
    // nothing more urgent, while the first page's web process starts, not before the load.
    backend.when_idle([context = gtk::ref(context), options] { enable_spell_checking(context.get(), *options); });
  }
  // Data the handlers only read, kept by the backend for the run.
  g_signal_connect(view, "print", G_CALLBACK(on_print), const_cast<BuilderOptions*>(options));
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), const_cast<BuilderOptions*>(options));
  connect_toolkit_page_requests(view, backend);
}

}  // namespace kestrin::framework
