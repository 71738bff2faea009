// The page's place and size in its window, and the primary monitor, as GTK 4 tells them.
#include "framework/backends/gtk/groups/window_geometry.hpp"

#include "framework/backends/gtk/compat/gdk_x11_compat.hpp"

namespace kestrin::framework {

GdkMonitor* primary_monitor_of(GdkDisplay* display) {
  if (!display) return nullptr;
  if (GDK_IS_X11_DISPLAY(display))
    if (GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display)) return primary;
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0) return nullptr;
  // The list keeps its monitors; the reference the list hands out is dropped at once.
  auto first = gtk::adopt(static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0)));
  return first.get();
}

LogicalPoint web_view_offset(const WindowRecord& record) {
  double x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(record.web_view), GTK_WIDGET(record.window), 0, 0, &x, &y))
    return {0, 0};  // not yet laid out: nothing sits above or beside it yet
  return {int(x), int(y)};
}

GdkRectangle web_view_size(const WindowRecord& record) {
  GtkWidget* view = GTK_WIDGET(record.web_view);
  if (gtk_widget_get_realized(view) && gtk_widget_get_width(view) > 0)
    return {0, 0, gtk_widget_get_width(view), gtk_widget_get_height(view)};
  int width = 0, height = 0;
  gtk_window_get_default_size(record.window, &width, &height);
  return {0, 0, width, height};
}

}  // namespace kestrin::framework
