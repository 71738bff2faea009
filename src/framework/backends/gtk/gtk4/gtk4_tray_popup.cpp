// A tray icon's menu on GTK 4, at the point the tray host names (the icons themselves are on the
// bus: backends/linux/tray).
#include <X11/Xlib.h>

#include <memory>
#include <utility>

#include "framework/backends/gtk/compat/gdk_x11_compat.hpp"
#include "framework/backends/gtk/gobject.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/core/backend/backend_events.hpp"

namespace kestrin::framework {
namespace {

// A menu waiting for the small window it opens from to be mapped.
struct PendingPopup {
  std::weak_ptr<core::AppCore> app;
  gtk::GObjectPtr<GtkWidget> menu;  // floating reference sunk: ours until it is parented
  gint32 x = 0, y = 0;
};

void move_anchor(GtkWindow* anchor, gint32 x, gint32 y) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(anchor));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XMoveWindow(display, gdk_x11_surface_get_xid(surface), x, y);
}

void on_anchor_map(GtkWidget* spot, gpointer data) {
  gtk::guarded("a tray menu", [&] {
    auto& pending = *static_cast<PendingPopup*>(data);
    auto held = pending.app.lock();
    if (!held || !pending.menu) return;
    auto* anchor = GTK_WINDOW(gtk_widget_get_root(spot));
    // The window manager may have placed it elsewhere when it mapped.
    move_anchor(anchor, pending.x, pending.y);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(anchor));
    // A tray host's request is not an input event of this window: the menu takes the keyboard,
    // as a menu popped up from the tray does; the grab goes when the window does.
    if (surface && GDK_IS_X11_SURFACE(surface))
      XGrabKeyboard(gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface)), gdk_x11_surface_get_xid(surface),
                    False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // Ours until show_popup has parented it; then the window holds it.
    gtk::GObjectPtr<GtkWidget> menu = std::exchange(pending.menu, {});
    show_popup(AppHandle{held}, menu.get(), spot, GdkRectangle{0, 0, 1, 1}, anchor);
  });
}

}  // namespace

// A tray host gives the point in screen coordinates; a GTK 4 menu opens from a widget, so it
// opens from a small undecorated window of its own at that point, destroyed with the menu.
void popup_tray_menu(const AppHandle& app, const TrayIcon& icon, int x, int y) {
  if (!icon.menu) return;
  // Held by us, not floating, until the menu is parented on the window.
  auto menu = gtk::adopt(GTK_WIDGET(g_object_ref_sink(build_gtk_menu(app, icon.menu, icon.owner))));
  auto* anchor = GTK_WINDOW(gtk_window_new());
  gtk_window_set_decorated(anchor, FALSE);
  gtk_window_set_resizable(anchor, FALSE);
  gtk_window_set_default_size(anchor, 1, 1);
  GtkWidget* spot = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_window_set_child(anchor, spot);
  gtk_widget_realize(GTK_WIDGET(anchor));
  move_anchor(anchor, x, y);
  gtk::connect_owned(spot, "map", G_CALLBACK(on_anchor_map),
                     std::make_unique<PendingPopup>(PendingPopup{app.state, std::move(menu), x, y}), G_CONNECT_AFTER);
  gtk_window_present(anchor);
}

}  // namespace kestrin::framework
