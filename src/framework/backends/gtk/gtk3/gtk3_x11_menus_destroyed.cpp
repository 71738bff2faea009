// Menus destroyed from outside (gtk3_x11_menus_destroyed.hpp): a filter sees every X event before
// GDK; a DestroyNotify that GDK did not ask for, of a menu's popup window, closes the menu and
// unrealizes its window there, so GDK then finds the window already gone the ordinary way.
#include "framework/backends/gtk/gtk3/gtk3_x11_menus_destroyed.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include "framework/backends/linux/c_entry.hpp"

namespace kestrin::framework::x11 {
namespace {

GdkFilterReturn on_xevent(GdkXEvent* raw, GdkEvent*, gpointer data) {
  const auto* event = static_cast<const XEvent*>(static_cast<void*>(raw));
  auto* display = static_cast<GdkDisplay*>(data);
  gtk::guarded("the X event filter", [&] {
    if (event->type != DestroyNotify) return;
    // A child's destruction as reported to its parent is not the window's own.
    if (event->xdestroywindow.event != event->xdestroywindow.window) return;
    GdkWindow* window = gdk_x11_window_lookup_for_display(display, event->xdestroywindow.window);
    if (!window || gdk_window_is_destroyed(window)) return;
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (!owner || !GTK_IS_WINDOW(owner) || gtk_window_get_window_type(GTK_WINDOW(owner)) != GTK_WINDOW_POPUP) return;
    GtkWidget* menu = gtk_bin_get_child(GTK_BIN(owner));
    if (!menu || !GTK_IS_MENU(menu)) return;
    // Ungrabbing and unrealizing ask things of the X window that is no longer there; the errors
    // that brings are expected, and dropped.
    gdk_x11_display_error_trap_push(display);
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    gtk_widget_unrealize(GTK_WIDGET(owner));
    gdk_x11_display_error_trap_pop_ignored(display);
  });
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void close_menus_destroyed_from_outside(GdkDisplay* display) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  gdk_window_add_filter(nullptr, on_xevent, display);
}

}  // namespace kestrin::framework::x11
