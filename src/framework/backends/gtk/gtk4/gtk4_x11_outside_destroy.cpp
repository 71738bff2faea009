// Windows destroyed from outside (gtk4_x11_outside_destroy.hpp): GDK's X11 display hands every X
// event to its xevent handlers before its own; a DestroyNotify that GDK did not ask for, of a
// GtkWindow's surface, destroys the window there, so GDK then finds the surface already gone
// the ordinary way (as after a destroy of its own).
#include "framework/backends/gtk/gtk4/gtk4_x11_outside_destroy.hpp"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include "framework/backends/linux/c_entry.hpp"

namespace kestrin::framework::x11 {
namespace {

gboolean on_xevent(GdkX11Display* display, gpointer xevent, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  gtk::guarded("the X event handler", [&] {
    if (event->type != DestroyNotify) return;
    // A child's destruction as reported to its parent is not the window's own.
    if (event->xdestroywindow.event != event->xdestroywindow.window) return;
    GdkSurface* surface = gdk_x11_surface_lookup_for_display(GDK_DISPLAY(display), event->xdestroywindow.window);
    // A surface GDK destroyed itself gets its DestroyNotify too; nothing to do then.
    if (!surface || gdk_surface_is_destroyed(surface)) return;
    GtkNative* native = gtk_native_get_for_surface(surface);
    if (!native || !(GTK_IS_WINDOW(native) || GTK_IS_POPOVER(native))) return;
    // Unrealizing asks things of the X window that is no longer there; the errors that brings
    // are expected, and dropped.
    gdk_x11_display_error_trap_push(GDK_DISPLAY(display));
    if (GTK_IS_WINDOW(native)) {
      gtk_window_destroy(GTK_WINDOW(native));
    } else {
      // A menu's popover belongs to its menu (the bar, a page's menu) and opens again: closed,
      // and its surface let go, so its next opening makes a new one.
      gtk_popover_popdown(GTK_POPOVER(native));
      gtk_widget_unrealize(GTK_WIDGET(native));
    }
    gdk_x11_display_error_trap_pop_ignored(GDK_DISPLAY(display));
  });
  // GDK's own handling follows: it forgets the X window.
  return FALSE;
}

}  // namespace

void destroy_windows_destroyed_from_outside(GdkDisplay* display) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  g_signal_connect(display, "xevent", G_CALLBACK(on_xevent), nullptr);
}

}  // namespace kestrin::framework::x11
