// plugin:window|… on GTK 4: the questions about one window that the command table
// (framework/core/commands/window_commands.hpp) asks, answered from its widgets and GDK's monitors.
#include <gdk/x11/gdkx.h>
#include <X11/Xlib.h>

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
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle work_area = geometry;
  // GDK 4 keeps the work area for X11 monitors only (the desktop's _NET_WORKAREA).
  if (GDK_IS_X11_MONITOR(monitor)) gdk_x11_monitor_get_workarea(monitor, &work_area);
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
// Each monitor of the display, in the display's order (the list keeps them).
std::vector<GdkMonitor*> monitors_of(GdkDisplay* display) {
  std::vector<GdkMonitor*> out;
  GListModel* list = gdk_display_get_monitors(display);
  for (guint i = 0, n = g_list_model_get_n_items(list); i < n; ++i) {
    auto monitor = gtk::adopt(static_cast<GdkMonitor*>(g_list_model_get_item(list, i)));
    out.push_back(monitor.get());
  }
  return out;
}

GdkMonitor* monitor_at(GdkDisplay* display, long long x, long long y) {
  for (GdkMonitor* monitor : monitors_of(display)) {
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
    // Before the window is realized: where it will be placed.
    int x = record_.position ? record_.position->first : 0, y = record_.position ? record_.position->second : 0;
    if (auto inner = x11::inner_rect(record_.window)) {
      x = inner->x;
      y = inner->y;
    }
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
    GdkSurface* surface = this->surface();
    if (!surface) return std::nullopt;
    return facts_of(gdk_display_get_monitor_at_surface(display(), surface));
  }
  std::optional<MonitorFacts> primary_monitor() override { return facts_of(primary_monitor_of(display())); }
  std::vector<MonitorFacts> monitors() override {
    std::vector<MonitorFacts> out;
    for (GdkMonitor* monitor : monitors_of(display()))
      if (auto facts = facts_of(monitor)) out.push_back(*facts);
    return out;
  }
  std::optional<MonitorFacts> monitor_at(Point point) override {
    return facts_of(framework::monitor_at(display(), point.x, point.y));
  }
  std::optional<Point> cursor_position() override {
    // GDK 4 gives the pointer's place only over its own surfaces; X11 gives it on the root window,
    // in X's pixels, which are the physical ones.
    GdkDisplay* shown = display();
    if (!GDK_IS_X11_DISPLAY(shown)) return std::nullopt;
    Display* xdisplay = gdk_x11_display_get_xdisplay(shown);
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(xdisplay, DefaultRootWindow(xdisplay), &root, &child, &root_x, &root_y, &x, &y, &mask))
      return std::nullopt;
    return Point{root_x, root_y};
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
        bool raised = x11::is_kept_above(record_.window);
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
  GdkSurface* surface() const {
    return gtk_widget_get_realized(GTK_WIDGET(record_.window)) ? gtk_native_get_surface(GTK_NATIVE(record_.window))
                                                                : nullptr;
  }
  GdkDisplay* display() const { return gtk_widget_get_display(GTK_WIDGET(record_.window)); }
  const WindowDefinition* definition() const {
    return commands::definition_of(framework::context(app_), record_.label);
  }
  bool ordinary() const { return record_.surface.type == x11::SurfaceAttributes::Type::normal; }

  // The frame's rectangle on the desktop, logical; before the window is realized, where GTK will
  // put it and the size it asks for.
  GdkRectangle outer_rect() const {
    if (auto frame = x11::frame_rect(record_.window)) return {frame->x, frame->y, frame->width, frame->height};
    GdkRectangle rect{};
    if (record_.position) {
      rect.x = record_.position->first;
      rect.y = record_.position->second;
    }
    gtk_window_get_default_size(record_.window, &rect.width, &rect.height);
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
