// What the window and webview groups' GTK side shares: the page's rectangle in its window.
// Pages get physical pixels: GTK's logical pixels times the window's scale factor. Main thread.
#pragma once

#include <string>
#include <vector>

#include "framework/core/commands/geometry.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"

namespace kestrin::framework {

inline long long scale_of(const WindowRecord& record) { return gtk_widget_get_scale_factor(GTK_WIDGET(record.window)); }

struct LogicalPoint {
  int x = 0, y = 0;
};

// The web view's offset in its window (below the menu bar, where there is one), logical; none
// while it is not yet laid out (gtk3/gtk3_window_geometry.cpp, gtk4/gtk4_window_geometry.cpp).
LogicalPoint web_view_offset(const WindowRecord& record);

// The page's viewport, logical. A window never shown has no allocation yet: the size it asks for.
GdkRectangle web_view_size(const WindowRecord& record);

#if KESTRIN_GTK4
// The display's primary monitor as X11 names it (RandR's primary output); the first monitor where
// none is named, as GDK 4 has no primary monitor of its own. Null without monitors.
GdkMonitor* primary_monitor_of(GdkDisplay* display);
#endif

// The view's rectangle in physical pixels: its offset in the window and its size.
inline commands::Point physical_offset(const WindowRecord& record) {
  LogicalPoint offset = web_view_offset(record);
  long long scale = scale_of(record);
  return {offset.x * scale, offset.y * scale};
}
inline commands::Size physical_view_size(const WindowRecord& record) {
  GdkRectangle size = web_view_size(record);
  long long scale = scale_of(record);
  return {size.width * scale, size.height * scale};
}

}  // namespace kestrin::framework
