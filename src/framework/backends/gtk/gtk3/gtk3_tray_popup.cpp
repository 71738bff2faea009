// A tray icon's menu on GTK 3, at the point the tray host names (the icons themselves are on the
// bus: backends/linux/tray): a GtkMenu pops up at a point of the root window.
#include "framework/backends/gtk/groups/menu_widgets.hpp"

namespace kestrin::framework {

void popup_tray_menu(const AppHandle& app, const TrayIcon& icon, int x, int y) {
  if (!icon.menu) return;
  GtkWidget* menu = build_gtk_menu(app, icon.menu, icon.owner);
  GdkRectangle rect{x, y, 1, 1};
  show_popup(app, menu, gdk_get_default_root_window(), rect);
}

}  // namespace kestrin::framework
