// The GTK 4 backend's start: the toolkit set up, the run's network session and the
// GtkApplication made (its loop is gtk_backend.cpp).
#include <gdk/x11/gdkx.h>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/gtk/gtk4/gtk4_menu_keyboard.hpp"
#include "framework/backends/gtk/gtk4/gtk4_renderer_setup.hpp"
#include "framework/backends/gtk/web_data.hpp"
#include "framework/backends/gtk/web_memory.hpp"
#include "framework/backends/gtk/web_sandbox.hpp"
#include "framework/backends/gtk/gtk4/gtk4_x11_outside_destroy.hpp"
#include "framework/backends/gtk/x11/x11_vanished_drawing.hpp"

namespace kestrin::framework {

Result<std::unique_ptr<Backend>> make_backend(const BackendOptions& options, std::weak_ptr<core::AppCore> app) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  // Every variable the shell sets for GTK and WebKit is written here, before GTK starts threads.
  start_sandbox_check();
  size_web_collectors();
  choose_renderer_before_gtk();
  decide_sandbox();
  gdk_set_allowed_backends("x11");
  // Window class and instance name shared with the desktop entry, so launchers group windows:
  // the instance is the program's name, the class the X11 display's program class.
  g_set_prgname("kestrin");
  g_set_application_name(options.product_name.c_str());
  if (!gtk_init_check()) {
    return fail("cannot open the display (is DISPLAY set?)");
  }
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return fail("cannot open the display (is DISPLAY set?)");
  gdk_x11_display_set_program_class(display, "Kestrin");
  x11::destroy_windows_destroyed_from_outside(display);
  x11::forgive_drawing_on_vanished_windows(display);
  watch_menu_keyboards();
  // WebKit draws its pages' scrollbars as GTK's setting says: classic ones, as on the GTK 3 build,
  // always show that a page goes on and cost nothing at rest; overlay ones appear only on pointer
  // motion and fade out, drawn in software for seconds after every load.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);

  auto backend = std::make_unique<gtk::GtkBackend>(options, std::move(app));
  // The web context on it comes with the first view (gtk4/gtk4_web_context.cpp).
  backend->network_session = new_site_web_session(backend->options.identifier);
  backend->application = gtk::adopt(gtk_application_new(backend->options.identifier.c_str(),
                                                        G_APPLICATION_DEFAULT_FLAGS));
  if (!backend->application) return fail("the application identifier is not valid");
  return std::unique_ptr<Backend>(std::move(backend));
}

}  // namespace kestrin::framework
