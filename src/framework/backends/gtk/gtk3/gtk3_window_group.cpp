// plugin:window|… on GTK: the questions about one window that the command table
// (framework/core/commands/window_commands.hpp) asks, answered from its widgets and GDK's monitors.
#include "framework/core/commands/window_commands.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/gtk/groups/window_geometry.hpp"

namespace kestrin::framework {
namespace {

using commands::MonitorFacts;
using commands::Point;
using commands::Size;
using commands::WindowFlag;

std::optional<MonitorFacts> facts_of(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  GdkRectangle geometry, work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  long long scale = gdk_monitor_get_scale_factor(monitor);
  MonitorFacts facts;
  if (const char* model = gdk_monitor_get_model(monitor)) facts.name = model;
  facts.position = {geometry.x * scale, geometry.y * scale};
  facts.size = {geometry.width * scale, geometry.height * scale};
  facts.scale = scale;
  facts.work_position = {work_area.x * scale, work_area.y * scale};
  facts.work_size = {work_area.width * scale, work_area.height * scale};
  return facts;
}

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

class GtkWindowQueries final : public commands::WindowQueries {
 public:
  GtkWindowQueries(AppHandle app, WindowRecord& record) : app_(std::move(app)), record_(record) {}

  Point inner_position() override {
    int x = 0, y = 0;
    if (GdkWindow* window = gdk_window()) gdk_window_get_origin(window, &x, &y);
    else gtk_window_get_position(record_.window, &x, &y);
    Point offset = physical_offset(record_);
    long long scale = scale_of(record_);
    return {x * scale + offset.x, y * scale + offset.y};
  }
  Size inner_size() override { return physical_view_size(record_); }
  Point outer_position() override {
    GdkRectangle rect = outer_rect();
    long long scale = scale_of(record_);
    return {rect.x * scale, rect.y * scale};
  }
  Size outer_size() override {
    GdkRectangle rect = outer_rect();
    long long scale = scale_of(record_);
    return {rect.width * scale, rect.height * scale};
  }
  std::optional<MonitorFacts> current_monitor() override {
    GdkWindow* window = gdk_window();
    if (!window) return std::nullopt;
    return facts_of(gdk_display_get_monitor_at_window(display(), window));
  }
  std::optional<MonitorFacts> primary_monitor() override {
    return facts_of(gdk_display_get_primary_monitor(display()));
  }
  std::vector<MonitorFacts> monitors() override {
    std::vector<MonitorFacts> out;
    for (int i = 0, n = gdk_display_get_n_monitors(display()); i < n; ++i)
      if (auto facts = facts_of(gdk_display_get_monitor(display(), i))) out.push_back(*facts);
    return out;
  }
  std::optional<MonitorFacts> monitor_at(Point point) override {
    return facts_of(framework::monitor_at(display(), point.x, point.y));
  }
  std::optional<Point> cursor_position() override {
    GdkSeat* seat = gdk_display_get_default_seat(display());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return std::nullopt;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The desktop's scale, which on X11 is the same on every monitor.
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display(), x, y);
    long long scale = monitor ? gdk_monitor_get_scale_factor(monitor) : scale_of(record_);
    return Point{x * scale, y * scale};
  }
  // GTK_THEME ("Adwaita:dark") overrides the configured theme name.
  commands::ThemeFacts theme() override {
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(record_.window));
    gboolean prefer_dark = FALSE;
    gchar* configured = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &configured,
                 nullptr);
    gtk::CharsPtr theme_name(configured);
    const char* forced = g_getenv("GTK_THEME");
    return {prefer_dark != FALSE, forced && *forced ? forced : theme_name ? theme_name.get() : ""};
  }
  std::string title() override {
    const char* text = gtk_window_get_title(record_.window);
    return text ? text : "";
  }
  long long scale_factor() override { return scale_of(record_); }
  bool flag(WindowFlag which) override {
    GtkWindow* window = record_.window;
    switch (which) {
      case WindowFlag::always_on_top: {
        // Also when the user raised it through the window manager's menu.
        GdkWindow* shown = gdk_window();
        bool raised = shown && (gdk_window_get_state(shown) & GDK_WINDOW_STATE_ABOVE);
        return commands::always_on_top(definition(), record_.keep_above, raised);
      }
      case WindowFlag::closable: return gtk_window_get_deletable(window);
      case WindowFlag::decorated: return gtk_window_get_decorated(window);
      case WindowFlag::enabled: return gtk_widget_get_sensitive(GTK_WIDGET(window));
      case WindowFlag::focused: return gtk_window_is_active(window);
      case WindowFlag::fullscreen: return record_.fullscreen;
      // GTK has no minimise or maximise switch of its own; ordinary windows are the ones not made
      // as panels (utility windows).
      case WindowFlag::maximizable:
        return commands::maximizable(definition(), ordinary(), gtk_window_get_resizable(window));
      case WindowFlag::maximized: return record_.maximized;
      case WindowFlag::minimizable: return commands::minimizable(definition(), ordinary());
      case WindowFlag::minimized: return record_.minimized;
      case WindowFlag::resizable: return gtk_window_get_resizable(window);
      case WindowFlag::visible: return gtk_widget_get_visible(GTK_WIDGET(window));
    }
    return false;
  }
  void set_maximized(bool maximized) override {
    if (maximized) gtk_window_maximize(record_.window);
    else gtk_window_unmaximize(record_.window);
  }

 private:
  GdkWindow* gdk_window() const { return gtk_widget_get_window(GTK_WIDGET(record_.window)); }
  GdkDisplay* display() const { return gtk_widget_get_display(GTK_WIDGET(record_.window)); }
  const WindowDefinition* definition() const {
    return commands::definition_of(framework::context(app_), record_.label);
  }
  bool ordinary() const { return gtk_window_get_type_hint(record_.window) == GDK_WINDOW_TYPE_HINT_NORMAL; }

  // The frame's rectangle on the desktop, logical; before the window is realized, where GTK will
  // put it and the size it asks for.
  GdkRectangle outer_rect() const {
    GdkRectangle rect{};
    if (GdkWindow* window = gdk_window()) {
      gdk_window_get_frame_extents(window, &rect);
      return rect;
    }
    gtk_window_get_position(record_.window, &rect.x, &rect.y);
    gtk_window_get_size(record_.window, &rect.width, &rect.height);
    return rect;
  }

  AppHandle app_;
  WindowRecord& record_;
};

}  // namespace

std::unique_ptr<commands::WindowQueries> window_queries(const AppHandle& app, const std::string& label) {
  WindowRecord* record = find_record(app, label);
  if (!record) return nullptr;
  return std::make_unique<GtkWindowQueries>(app, *record);
}

}  // namespace kestrin::framework
