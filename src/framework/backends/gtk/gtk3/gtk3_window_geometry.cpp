// The page's place and size in its window, as GTK 3 tells them.
#include "framework/backends/gtk/groups/window_geometry.hpp"

namespace kestrin::framework {

LogicalPoint web_view_offset(const WindowRecord& record) {
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(record.web_view), GTK_WIDGET(record.window), 0, 0, &x, &y))
    return {0, 0};  // not yet laid out: nothing sits above or beside it yet
  return {x, y};
}

GdkRectangle web_view_size(const WindowRecord& record) {
  GtkWidget* view = GTK_WIDGET(record.web_view);
  if (gtk_widget_get_realized(view))
    return {0, 0, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view)};
  int width = 0, height = 0;
  gtk_window_get_size(record.window, &width, &height);
  return {0, 0, width, height};
}

}  // namespace kestrin::framework
