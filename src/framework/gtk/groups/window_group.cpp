// plugin:window|…: read-only queries about a window, and internal_toggle_maximize (the page's
// own title bar double-click). Each acts on the window named by the optional arg `label`, else on
// the calling window. Sizes and positions are physical pixels: {width, height}, {x, y}.
//   inner_size: the page's viewport (below the menu bar); inner_position: its top-left on screen.
//   outer_size, outer_position: the window with the window manager's frame.
//   monitors: {name, position, size, scaleFactor, workArea: {position, size}}, or null.
//   monitor_from_point {x, y} (physical) → the monitor holding the point, or null.
//   theme → "light" | "dark"; scale_factor → number; title → string; is_* → bool;
//   get_all_windows → [label…]; activity_name, scene_identifier → null.
#include <algorithm>
#include <cctype>

#include "framework/gtk/builtin_groups.hpp"
#include "framework/gtk/groups/window_geometry.hpp"

namespace kestrin::framework {
namespace {

using Query = CommandResult (*)(CommandCall&, WindowRecord&);

// Wraps a query on the target window.
CommandFn on_window(Query query) {
  return [query](CommandCall& call) -> CommandResult {
    auto record = target_record(call, "window");
    if (!record) return fail(record.error());
    return query(call, **record);
  };
}

const WindowDefinition* definition_of(const AppState& state, const std::string& label) {
  for (const WindowDefinition& definition : state.builder.context.windows) {
    if (definition.label == label) return &definition;
  }
  return nullptr;
}

GdkWindowTypeHint type_hint(const WindowRecord& record) { return gtk_window_get_type_hint(record.window); }

// GTK has no minimise or maximise switch of its own: configured windows answer their definition;
// windows made in code are ordinary windows unless they are panels (utility windows).
bool minimizable(const AppState& state, const WindowRecord& record) {
  if (const WindowDefinition* definition = definition_of(state, record.label)) return definition->minimizable;
  return type_hint(record) == GDK_WINDOW_TYPE_HINT_NORMAL;
}

bool maximizable(const AppState& state, const WindowRecord& record) {
  // The window manager cannot maximise a window whose size is fixed.
  if (!gtk_window_get_resizable(record.window)) return false;
  if (const WindowDefinition* definition = definition_of(state, record.label)) return definition->maximizable;
  return type_hint(record) == GDK_WINDOW_TYPE_HINT_NORMAL;
}

bool always_on_top(const AppState& state, const WindowRecord& record) {
  const WindowDefinition* definition = definition_of(state, record.label);
  if (record.keep_above || (definition && definition->always_on_top)) return true;
  // Also when the user raised it through the window manager's menu.
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(record.window));
  return window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_ABOVE);
}

nlohmann::json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geometry, work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  long long scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {
      {"name", model ? nlohmann::json(model) : nlohmann::json(nullptr)},
      {"position", position_json(geometry.x * scale, geometry.y * scale)},
      {"size", size_json(geometry.width * scale, geometry.height * scale)},
      {"scaleFactor", scale},
      {"workArea",
       {{"position", position_json(work_area.x * scale, work_area.y * scale)},
        {"size", size_json(work_area.width * scale, work_area.height * scale)}}},
  };
}

GdkDisplay* display_of(const WindowRecord& record) { return gtk_widget_get_display(GTK_WIDGET(record.window)); }

// The monitor whose physical rectangle holds the point; none off every screen.
GdkMonitor* monitor_at(GdkDisplay* display, long long x, long long y) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle g;
    gdk_monitor_get_geometry(monitor, &g);
    long long s = gdk_monitor_get_scale_factor(monitor);
    if (x >= g.x * s && x < (g.x + g.width) * s && y >= g.y * s && y < (g.y + g.height) * s) return monitor;
  }
  return nullptr;
}

// The frame's rectangle on the desktop, logical; before the window is realized, where GTK will
// put it and the size it asks for.
GdkRectangle outer_rect(const WindowRecord& record) {
  GdkRectangle rect{};
  if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(record.window))) {
    gdk_window_get_frame_extents(window, &rect);
    return rect;
  }
  gtk_window_get_position(record.window, &rect.x, &rect.y);
  gtk_window_get_size(record.window, &rect.width, &rect.height);
  return rect;
}

CommandResult inner_position(CommandCall&, WindowRecord& record) {
  int x = 0, y = 0;
  if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(record.window))) gdk_window_get_origin(window, &x, &y);
  else gtk_window_get_position(record.window, &x, &y);
  GdkPoint offset = web_view_offset(record);
  long long scale = scale_of(record);
  return position_json((x + offset.x) * scale, (y + offset.y) * scale);
}

CommandResult inner_size(CommandCall&, WindowRecord& record) {
  GdkRectangle size = web_view_size(record);
  long long scale = scale_of(record);
  return size_json(size.width * scale, size.height * scale);
}

CommandResult outer_position(CommandCall&, WindowRecord& record) {
  GdkRectangle rect = outer_rect(record);
  long long scale = scale_of(record);
  return position_json(rect.x * scale, rect.y * scale);
}

CommandResult outer_size(CommandCall&, WindowRecord& record) {
  GdkRectangle rect = outer_rect(record);
  long long scale = scale_of(record);
  return size_json(rect.width * scale, rect.height * scale);
}

CommandResult current_monitor(CommandCall&, WindowRecord& record) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(record.window));
  if (!window) return nlohmann::json(nullptr);
  return monitor_json(gdk_display_get_monitor_at_window(display_of(record), window));
}

CommandResult primary_monitor(CommandCall&, WindowRecord& record) {
  return monitor_json(gdk_display_get_primary_monitor(display_of(record)));
}

CommandResult available_monitors(CommandCall&, WindowRecord& record) {
  GdkDisplay* display = display_of(record);
  nlohmann::json monitors = nlohmann::json::array();
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
  return monitors;
}

CommandResult monitor_from_point(CommandCall& call, WindowRecord& record) {
  const auto& args = call.args;
  if (!args.contains("x") || !args["x"].is_number() || !args.contains("y") || !args["y"].is_number())
    return fail("invalid args: x and y must be numbers");
  auto x = static_cast<long long>(args["x"].get<double>());
  auto y = static_cast<long long>(args["y"].get<double>());
  return monitor_json(monitor_at(display_of(record), x, y));
}

CommandResult cursor_position(CommandCall&, WindowRecord& record) {
  GdkDisplay* display = display_of(record);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail("no pointer device");
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The desktop's scale, which on X11 is the same on every monitor.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
  long long scale = monitor ? gdk_monitor_get_scale_factor(monitor) : scale_of(record);
  return position_json(x * scale, y * scale);
}

bool ends_with_dark(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name.ends_with("-dark") || name.ends_with(":dark");
}

// Dark when the application asks for the dark variant or the theme in force is a dark one
// (GTK_THEME, "Adwaita:dark", overrides the configured theme name).
CommandResult theme(CommandCall&, WindowRecord& record) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(record.window));
  gboolean prefer_dark = FALSE;
  gchar* configured = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &configured, nullptr);
  gtk::CharsPtr theme_name(configured);
  const char* forced = g_getenv("GTK_THEME");
  std::string name = forced && *forced ? forced : theme_name ? theme_name.get() : "";
  return nlohmann::json(prefer_dark || ends_with_dark(name) ? "dark" : "light");
}

CommandResult title(CommandCall&, WindowRecord& record) {
  const char* text = gtk_window_get_title(record.window);
  return nlohmann::json(text ? text : "");
}

CommandResult scale_factor(CommandCall&, WindowRecord& record) { return nlohmann::json(scale_of(record)); }

CommandResult toggle_maximize(CommandCall& call, WindowRecord& record) {
  if (!maximizable(*call.app.state, record)) return nlohmann::json(nullptr);
  if (record.maximized) gtk_window_unmaximize(record.window);
  else gtk_window_maximize(record.window);
  return nlohmann::json(nullptr);
}

template <class Fn>
CommandFn flag(Fn fn) {
  return [fn](CommandCall& call) -> CommandResult {
    auto record = target_record(call, "window");
    if (!record) return fail(record.error());
    return nlohmann::json(bool(fn(*call.app.state, **record)));
  };
}

}  // namespace

Service window_group() {
  Service group;
  group.name = "window";
  auto& c = group.commands;
  c["inner_position"] = on_window(inner_position);
  c["inner_size"] = on_window(inner_size);
  c["outer_position"] = on_window(outer_position);
  c["outer_size"] = on_window(outer_size);
  c["current_monitor"] = on_window(current_monitor);
  c["primary_monitor"] = on_window(primary_monitor);
  c["available_monitors"] = on_window(available_monitors);
  c["monitor_from_point"] = on_window(monitor_from_point);
  c["cursor_position"] = on_window(cursor_position);
  c["theme"] = on_window(theme);
  c["title"] = on_window(title);
  c["scale_factor"] = on_window(scale_factor);
  c["internal_toggle_maximize"] = on_window(toggle_maximize);
  c["get_all_windows"] = [](CommandCall& call) -> CommandResult {
    nlohmann::json labels = nlohmann::json::array();
    for (const auto& [label, record] : call.app.state->windows) labels.push_back(label);
    return labels;
  };
  // An activity (Android) and a scene (iPadOS, visionOS) have no counterpart on a desktop; a page
  // written for those platforms checks for null.
  c["activity_name"] = on_window([](CommandCall&, WindowRecord&) -> CommandResult { return nlohmann::json(nullptr); });
  c["scene_identifier"] = on_window([](CommandCall&, WindowRecord&) -> CommandResult { return nlohmann::json(nullptr); });

  c["is_always_on_top"] = flag(always_on_top);
  c["is_closable"] = flag([](AppState&, WindowRecord& r) { return gtk_window_get_deletable(r.window); });
  c["is_decorated"] = flag([](AppState&, WindowRecord& r) { return gtk_window_get_decorated(r.window); });
  c["is_enabled"] = flag([](AppState&, WindowRecord& r) { return gtk_widget_get_sensitive(GTK_WIDGET(r.window)); });
  c["is_focused"] = flag([](AppState&, WindowRecord& r) { return gtk_window_is_active(r.window); });
  c["is_fullscreen"] = flag([](AppState&, WindowRecord& r) { return r.fullscreen; });
  c["is_maximizable"] = flag(maximizable);
  c["is_maximized"] = flag([](AppState&, WindowRecord& r) { return r.maximized; });
  c["is_minimizable"] = flag(minimizable);
  c["is_minimized"] = flag([](AppState&, WindowRecord& r) { return r.minimized; });
  c["is_resizable"] = flag([](AppState&, WindowRecord& r) { return gtk_window_get_resizable(r.window); });
  c["is_visible"] = flag([](AppState&, WindowRecord& r) { return gtk_widget_get_visible(GTK_WIDGET(r.window)); });
  return group;
}

}  // namespace kestrin::framework
