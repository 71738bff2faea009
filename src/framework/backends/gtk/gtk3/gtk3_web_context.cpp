// The run's web context, made ready by the first view that uses it, before its first web process:
// web content confined, its downloads watched and the shell's scheme registered, once.
#include "framework/backends/gtk/webkit_downloads.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/view_parts.hpp"
#include "framework/backends/gtk/web_sandbox.hpp"

namespace kestrin::framework {

void prepare_web_context(const AppHandle& app) {
  gtk::GtkBackend& backend = gtk::backend_of(app);
  GObject* context = G_OBJECT(backend.web_context.get());
  if (g_object_get_data(context, "kestrin-prepared")) return;
  g_object_set_data(context, "kestrin-prepared", GINT_TO_POINTER(1));
  confine_web_content(backend.web_context.get());
  watch_downloads(app, backend.web_context.get());
  register_shell_scheme(backend.web_context.get());
}

}  // namespace kestrin::framework
