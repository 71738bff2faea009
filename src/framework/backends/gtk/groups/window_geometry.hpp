// What the window and webview groups' GTK side shares: the page's rectangle in its window.
// Pages get physical pixels: GTK's logical pixels times the window's scale factor. Main thread.
#pragma once

#include <string>
#include <vector>

#include "framework/core/commands/geometry.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {

inline long long scale_of(const WindowRecord& record) { return gtk_widget_get_scale_factor(GTK_WIDGET(record.window)); }

// The web view's offset in its window (below the menu bar, where there is one), logical.
inline GdkPoint web_view_offset(const WindowRecord& record) {
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(record.web_view), GTK_WIDGET(record.window), 0, 0, &x, &y)) {
    // Not yet laid out: nothing sits above or beside it yet.
    x = 0;
    y = 0;
  }
  return {x, y};
}

// The page's viewport, logical. A window never shown has no allocation yet: the size it asks for.
inline GdkRectangle web_view_size(const WindowRecord& record) {
  GtkWidget* view = GTK_WIDGET(record.web_view);
  if (gtk_widget_get_realized(view))
    return {0, 0, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view)};
  int width = 0, height = 0;
  gtk_window_get_size(record.window, &width, &height);
  return {0, 0, width, height};
}

// The view's rectangle in physical pixels: its offset in the window and its size.
inline commands::Point physical_offset(const WindowRecord& record) {
  GdkPoint offset = web_view_offset(record);
  long long scale = scale_of(record);
  return {offset.x * scale, offset.y * scale};
}
inline commands::Size physical_view_size(const WindowRecord& record) {
  GdkRectangle size = web_view_size(record);
  long long scale = scale_of(record);
  return {size.width * scale, size.height * scale};
}

}  // namespace kestrin::framework
