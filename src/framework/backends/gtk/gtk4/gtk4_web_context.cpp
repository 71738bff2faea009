// The run's web context, made by the first view that needs it, before its first web process: web
// content's confinement (decided before GTK started, gtk4_app.cpp) checked once more, then the context
// made with its memory settings, its downloads watched and the shell's scheme registered, once.
#include "framework/backends/gtk/webkit_downloads.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/view_parts.hpp"
#include "framework/backends/gtk/web_memory.hpp"
#include "framework/backends/gtk/web_sandbox.hpp"

namespace kestrin::framework {

void prepare_web_context(const AppHandle& app) {
  gtk::GtkBackend& backend = gtk::backend_of(app);
  if (backend.web_context) return;
  confine_web_content();
  backend.web_context = new_site_web_context();
  watch_downloads(app, backend.network_session.get());
  register_shell_scheme(backend.web_context.get());
}

}  // namespace kestrin::framework
