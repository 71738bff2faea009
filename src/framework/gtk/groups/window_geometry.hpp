// What the window and webview groups share: finding the window a call is about, and the page's
// rectangle. Pages get physical pixels: GTK's logical pixels times the window's scale factor.
// Main thread.
#pragma once

#include <string>

#include "framework/gtk/app_state.hpp"

namespace kestrin::framework {

// The window named by the optional arg `label`, else the caller's own; `kind` words the error
// ("window not found: quick").
inline Result<WindowRecord*> target_record(CommandCall& call, const char* kind) {
  std::string label = call.window_label;
  if (call.args.contains("label") && !call.args["label"].is_null()) {
    if (!call.args["label"].is_string()) return fail("invalid args: label must be a string");
    label = call.args["label"].get<std::string>();
  }
  WindowRecord* record = find_record(*call.app.state, label);
  if (!record) return fail(std::string(kind) + " not found: " + label);
  return record;
}

inline int scale_of(const WindowRecord& record) { return gtk_widget_get_scale_factor(GTK_WIDGET(record.window)); }

inline nlohmann::json position_json(long long x, long long y) { return {{"x", x}, {"y", y}}; }
inline nlohmann::json size_json(long long width, long long height) { return {{"width", width}, {"height", height}}; }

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

}  // namespace kestrin::framework
