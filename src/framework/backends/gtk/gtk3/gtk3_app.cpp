// The GTK 3 backend's start: the toolkit set up, the run's web context and the
// GtkApplication made (its loop is gtk_backend.cpp).
#include <gdk/gdkx.h>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/gtk3/gtk3_x11_menus_destroyed.hpp"
#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/gtk/web_data.hpp"
#include "framework/backends/gtk/web_memory.hpp"
#include "framework/backends/gtk/x11/x11_vanished_drawing.hpp"

namespace kestrin::framework {

Result<std::unique_ptr<Backend>> make_backend(const BackendOptions& options, std::weak_ptr<core::AppCore> app) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  size_web_collectors();
  gdk_set_allowed_backends("x11");
  // Window class and instance name shared with the desktop entry, so launchers group windows.
  g_set_prgname("kestrin");
  gdk_set_program_class("Kestrin");
  g_set_application_name(options.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail("cannot open the display (is DISPLAY set?)");
  }
  x11::forgive_drawing_on_vanished_windows(gdk_display_get_default());
  x11::close_menus_destroyed_from_outside(gdk_display_get_default());
  // Overlay scrollbars flash after every load and fade out, a fade the web views redraw in
  // software for seconds while the user does nothing; classic scrollbars cost nothing at rest.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);

  auto backend = std::make_unique<gtk::GtkBackend>(options, std::move(app));
  backend->web_context = new_site_web_session(backend->options.identifier);
  backend->application = gtk::adopt(gtk_application_new(backend->options.identifier.c_str(),
                                                        G_APPLICATION_DEFAULT_FLAGS));
  if (!backend->application) return fail("the application identifier is not valid");
  return std::unique_ptr<Backend>(std::move(backend));
}

}  // namespace kestrin::framework
