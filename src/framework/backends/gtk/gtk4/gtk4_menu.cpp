// The standard menu: on Linux a menu bar in the main window, drawn from the portable standard
// menu (create_default_menu) by the code that draws pages' menus.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"
#include "framework/backends/gtk/gobject.hpp"

namespace kestrin::framework {

void install_standard_menu(const AppHandle& app, WindowRecord& record) {
  // Only the main window carries the menu bar; on macOS it is the system's.
  if (record.label != main_window_label) return;
  // The bar's keys are shortcuts of the window, which keeps them.
  record.menu_bar = build_standard_menu_bar(app, record.label, record.window);
}

// GTK 4's close is the title bar button's own path: the close request, then the window's end
// unless a handler kept it. A window never put on the display has no close button to press.
void request_close(GtkWindow* window) {
  if (!gtk_widget_get_realized(GTK_WIDGET(window))) return;
  gtk_window_close(window);
}

}  // namespace kestrin::framework
