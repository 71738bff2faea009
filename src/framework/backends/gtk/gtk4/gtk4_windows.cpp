// Windows and their web views on GTK 4: one construction path for every window, the window
// operations the core asks of a window's record, and the signals that end or change a window.
// The portable side (labels, queuing off the main thread, held scripts) is the core's.
#include <gdk/x11/gdkx.h>

#include <algorithm>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/gtk/recovery.hpp"
#include "framework/backends/gtk/groups/window_geometry.hpp"
#include "framework/backends/gtk/gtk4/gtk4_x11_surface.hpp"

namespace kestrin::framework {
namespace {

// What a window's signal handlers know: the application and the label. The record is found
// again at each signal, so a handler never reaches a record that its window outlived.
struct WindowLink {
  AppHandle app;
  std::string label;
};

// The record of this very widget, or null once the label is gone (or names another window).
WindowRecord* record_of(const WindowLink& link, GtkWidget* widget) {
  WindowRecord* record = find_record(link.app, link.label);
  return record && record->alive() && GTK_WIDGET(record->window) == widget ? record : nullptr;
}

// A close request, from the title bar's button or request_close: hidden or left to close as the
// core says.
gboolean on_close_request(GtkWindow* window, gpointer data) {
  return gtk::guarded("the close request handler", FALSE, [&]() -> gboolean {
    const auto& link = *static_cast<WindowLink*>(data);
    if (!record_of(link, GTK_WIDGET(window))) return FALSE;
    switch (report::close_asked(link.app, link.label)) {
      case CloseOutcome::prevented: return TRUE;
      case CloseOutcome::hide:
        if (WindowRecord* record = record_of(link, GTK_WIDGET(window))) {
          (void)record->hide();
          return TRUE;
        }
        return FALSE;
      case CloseOutcome::close: return FALSE;
    }
    return FALSE;
  });
}

// The window's keyboard focus: GTK 4 says it as the window's is-active.
void on_active_change(GObject* object, GParamSpec*, gpointer data) {
  gtk::guarded("the focus handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    if (!record_of(link, GTK_WIDGET(object))) return;
    const bool active = gtk_window_is_active(GTK_WINDOW(object));
    report::window_event(link.app, link.label, active ? WindowEventKind::focused : WindowEventKind::unfocused);
  });
}

// The toplevel's state as the window manager reports it (minimised, fullscreen, maximised).
void on_toplevel_state(GObject* surface, GParamSpec*, gpointer data) {
  gtk::guarded("the window state handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = find_record(link.app, link.label);
    if (!record || !record->alive() || gtk_native_get_surface(GTK_NATIVE(record->window)) != GDK_SURFACE(surface))
      return;
    const GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
    record->minimized = state & GDK_TOPLEVEL_STATE_MINIMIZED;
    record->fullscreen = state & GDK_TOPLEVEL_STATE_FULLSCREEN;
    record->maximized = state & GDK_TOPLEVEL_STATE_MAXIMIZED;
  });
}

// GDK rewrites the size hints as the window is laid out; a largest size is put back each time.
void on_surface_layout(GdkSurface* surface, int, int, gpointer data) {
  gtk::guarded("the window layout handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = find_record(link.app, link.label);
    if (!record || !record->alive() || gtk_native_get_surface(GTK_NATIVE(record->window)) != surface) return;
    x11::keep_max_size(record->window, record->surface);
  });
}

// The display's X events, before GDK handles them: a panel's are answered (what the window
// manager did to it), every other passed over.
gboolean on_panel_xevent(GdkX11Display* display, gpointer xevent, gpointer data) {
  gtk::guarded("the panel's X event handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = find_record(link.app, link.label);
    if (!record || !record->alive() || !record->panel) return;
    // Another client may destroy the panel's X window at any moment: what the keeper then asks
    // of it fails, and those errors are dropped (untrapped, GDK ends the program on them).
    gdk_x11_display_error_trap_push(GDK_DISPLAY(display));
    x11::panel_event(*record->panel, *static_cast<XEvent*>(xevent));
    gdk_x11_display_error_trap_pop_ignored(GDK_DISPLAY(display));
  });
  return FALSE;
}

void watch_panel(WindowRecord& record, GdkSurface* surface, gpointer data) {
  if (!record.panel || !GDK_IS_X11_SURFACE(surface)) return;
  x11::PanelKeeper& panel = *record.panel;
  GdkDisplay* display = gdk_surface_get_display(surface);
  panel.display = gdk_x11_display_get_xdisplay(display);
  panel.window = gdk_x11_surface_get_xid(surface);
  panel.scale = std::max(1, gdk_surface_get_scale_factor(surface));
  gdk_x11_display_error_trap_push(display);
  x11::panel_watch(panel);
  gdk_x11_display_error_trap_pop_ignored(display);
  record.panel_events = gtk::SignalConnection(display, g_signal_connect(display, "xevent", G_CALLBACK(on_panel_xevent), data));
}

// The surface exists from the window's realization to its destruction; its signals are
// connected once it does.
void on_realize(GtkWidget* widget, gpointer data) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  if (!surface) return;
  g_signal_connect(surface, "notify::state", G_CALLBACK(on_toplevel_state), data);
  g_signal_connect(surface, "layout", G_CALLBACK(on_surface_layout), data);
  if (WindowRecord* record = record_of(*static_cast<WindowLink*>(data), widget)) watch_panel(*record, surface, data);
}

// However a window goes (destroyed from outside, a close nobody prevented), its label, its
// records, its references and its pages' listeners go with it.
void on_destroy(GtkWidget* widget, gpointer data) {
  gtk::guarded("the window destroy handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = record_of(link, widget);
    if (!record) return;
    // The record lets go of the widget first (GTK still holds it until its destroy ends); the
    // core forgets the window, and the record itself goes once the loop is idle, since one of
    // its own operations may be what destroyed the widget.
    record->gone();
    std::shared_ptr<BackendWindow> held = report::window_gone(link.app, link.label);
    gtk::backend_of(link.app).when_idle([held] {});
  });
}

void apply_hints(WindowRecord& record, const WindowPlan& plan, const Icon& icon) {
  GtkWindow* window = record.window;
  gtk_window_set_title(window, plan.title.c_str());
  gtk_window_set_decorated(window, plan.decorations);
  gtk_window_set_resizable(window, plan.resizable);
  gtk_window_set_deletable(window, plan.closable);
  x11::SurfaceAttributes& surface = record.surface;
  surface.accepts_focus = plan.focusable;
  surface.focus_on_map = plan.focus_on_map;
  surface.skip_taskbar = plan.skip_taskbar;
  surface.skip_pager = plan.skip_pager;
  if (plan.kind == WindowPlan::Kind::utility) surface.type = x11::SurfaceAttributes::Type::utility;
  if (plan.kind == WindowPlan::Kind::dialog) surface.type = x11::SurfaceAttributes::Type::dialog;
  surface.keep_above = plan.always_on_top;
  surface.keep_below = plan.always_on_bottom;
  surface.sticky = plan.visible_on_all_workspaces;
  surface.icon = x11::icon_cardinals(icon.width, icon.height, icon.rgba);
}

int natural_height(GtkWidget* widget) {
  int natural = 0;
  gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, nullptr, &natural, nullptr, nullptr);
  return natural;
}

// The primary monitor's rectangle, logical; the first monitor's where none is primary.
std::optional<GdkRectangle> primary_area(GdkDisplay* display) {
  GdkMonitor* monitor = primary_monitor_of(display);
  if (!monitor) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  return geometry;
}

// Sizes are the page's: the menu bar's height comes on top of the inner size.
void apply_geometry(WindowRecord& record, const WindowPlan& plan, GtkWidget* box) {
  GtkWindow* window = record.window;
  const int menu_height = record.menu_bar ? natural_height(record.menu_bar) : 0;
  gtk_window_set_default_size(window, int(plan.width), int(plan.height) + menu_height);
  if (plan.fixed_size) gtk_widget_set_size_request(GTK_WIDGET(record.web_view), int(plan.width), int(plan.height));
  // The smallest size is the content's; GTK 4 tells the window manager the window's from it.
  if (plan.min_width || plan.min_height) {
    gtk_widget_set_size_request(box, plan.min_width ? int(*plan.min_width) : -1,
                                plan.min_height ? int(*plan.min_height) + menu_height : -1);
  }
  if (plan.max_width) record.surface.max_width = int(*plan.max_width);
  if (plan.max_height) record.surface.max_height = int(*plan.max_height) + menu_height;
  if (plan.x && plan.y) {
    record.position = std::pair<int, int>(int(*plan.x), int(*plan.y));
  } else if (plan.center) {
    if (auto area = primary_area(gtk_widget_get_display(GTK_WIDGET(window)))) {
      record.position = std::pair<int, int>(area->x + (area->width - int(plan.width)) / 2,
                                            area->y + (area->height - int(plan.height) - menu_height) / 2);
    }
  }
  if (plan.maximized) gtk_window_maximize(window);
  if (plan.fullscreen) gtk_window_fullscreen(window);
}

void attach(const AppHandle& app, WindowRecord& record) {
  GtkWindow* window = record.window;
  record.window_owner = gtk::ref(window);
  record.web_view_owner = gtk::ref(record.web_view);
  // The window owns the link: it goes when the last reference to the window does, after the
  // handlers below, which the window and its surface drop when they are disposed.
  auto* link = gtk::attach_owned(window, "kestrin-window", std::make_unique<WindowLink>(WindowLink{app, record.label}));
  g_signal_connect(window, "close-request", G_CALLBACK(on_close_request), link);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_change), link);
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), link);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), link);
  keep_gesture_keys_from_pages(window);
  gtk_application_add_window(gtk::backend_of(app).application.get(), window);
}

guint32 server_time(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface && GDK_IS_X11_SURFACE(surface)) return gdk_x11_get_server_time(surface);
  return GDK_CURRENT_TIME;
}

// Realized with its X11 attributes in place, then mapped by `map` with them corrected where
// GDK's map rewrote them.
void map_window(WindowRecord& record, const std::function<void()>& map) {
  GtkWidget* widget = GTK_WIDGET(record.window);
  gtk_widget_realize(widget);
  x11::apply_before_map(record.window, record.surface);
  GtkWindow* window = record.window;
  x11::map_with_attributes(window, record.surface, record.position, map);
}

// GTK 4 lays a window out only once it maps; a page loading in a window that starts hidden
// would see a zero-sized viewport until its first show. Laid out at its default size now, the
// page gets the size it will be shown at; the map lays it out again as GTK does anyway.
void lay_out_unmapped(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  int width = 0, height = 0, min_width = 0, min_height = 0;
  gtk_window_get_default_size(window, &width, &height);
  gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &min_width, nullptr, nullptr, nullptr);
  width = std::max(width, min_width);
  gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, width, &min_height, nullptr, nullptr, nullptr);
  height = std::max(height, min_height);
  gtk_widget_allocate(widget, width, height, -1, nullptr);
}

// What an operation on a record whose widget is gone answers.
Result<void> window_gone(const WindowRecord& record) { return fail(report::no_window_text(record.label)); }

}  // namespace

void WindowRecord::first_show(const WindowPlan& plan) {
  if (!alive()) return;
  GtkWindow* shown = window;
  if (plan.visible && plan.present) map_window(*this, [shown] { gtk_window_present(shown); });
  else if (plan.visible) map_window(*this, [shown] { gtk_widget_set_visible(GTK_WIDGET(shown), TRUE); });
  else {
    // A hidden window exists on the display all the same, unmapped, with its hints and states
    // in place; its first show then only maps it.
    gtk_widget_realize(GTK_WIDGET(window));
    x11::apply_before_map(window, surface);
    if (position) x11::move(window, position->first, position->second);
    lay_out_unmapped(window);
  }
}

Result<void> WindowRecord::show() {
  if (!alive()) return window_gone(*this);
  GtkWindow* shown = window;
  if (panel) x11::panel_showing(*panel);
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) {
    map_window(*this, [shown] { gtk_widget_set_visible(GTK_WIDGET(shown), TRUE); });
    if (!alive()) return success();
  }
  // Window managers may drop these across a hide; asked for again at every show.
  x11::request_states(window, surface);
  x11::raise(window);
  return success();
}

Result<void> WindowRecord::hide() {
  if (!alive()) return window_gone(*this);
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return success();
  // Shown again where it is now, as a window manager would keep it.
  if (auto frame = x11::frame_rect(window)) position = std::pair<int, int>(frame->x, frame->y);
  gtk_widget_set_visible(GTK_WIDGET(window), FALSE);
  return success();
}

Result<void> WindowRecord::unminimize() {
  if (!alive()) return window_gone(*this);
  if (!minimized) return success();
  // ICCCM's way: the window mapped again. Some window managers (mutter) leave an iconic window
  // iconic at that and restore it only when it is activated, as EWMH lets a client ask, with a
  // timestamp (the server's: newer than any input, so the request is never refused as stale).
  gtk_window_unminimize(window);
  if (focusable) gtk_window_present_with_time(window, server_time(window));
  return success();
}

Result<void> WindowRecord::set_focus() {
  if (!alive()) return window_gone(*this);
  if (!focusable) return success();
  if (!gtk_widget_get_visible(GTK_WIDGET(window)) || minimized) return success();
  gtk_window_present_with_time(window, server_time(window));
  return success();
}

Result<void> WindowRecord::set_position(double x, double y) {
  if (!alive()) return window_gone(*this);
  position = std::pair<int, int>(int(x), int(y));
  if (panel) panel->kept.place = position;
  // Before the window is realized, the place is taken at its map.
  x11::move(window, int(x), int(y));
  return success();
}

bool WindowRecord::is_visible() { return alive() && gtk_widget_get_visible(GTK_WIDGET(window)); }

bool WindowRecord::shows_recovery_page() { return alive() && showing_recovery_page(web_view); }

namespace gtk {

Result<std::unique_ptr<BackendWindow>> GtkBackend::create_window(const WindowPlan& plan) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  const AppHandle app = handle();
  auto record = std::make_unique<WindowRecord>();
  record->label = plan.label;
  record->focusable = plan.focusable;
  record->sticky = plan.visible_on_all_workspaces;
  record->keep_above = plan.always_on_top;
  if (!plan.focusable) {
    record->panel.emplace();
    if (plan.fixed_size) record->panel->kept.size = std::pair<int, int>(int(plan.width), int(plan.height));
  }
  record->window = GTK_WINDOW(gtk_window_new());
  apply_hints(*record, plan, options.window_icon);

  // The menu bar, where there is one, above the page, which takes the rest.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_window_set_child(record->window, box);
  setup_web_view(app, *record);
  if (plan.standard_menu) install_standard_menu(app, *record);
  if (record->menu_bar) gtk_box_append(GTK_BOX(box), record->menu_bar);
  gtk_widget_set_vexpand(GTK_WIDGET(record->web_view), TRUE);
  gtk_widget_set_hexpand(GTK_WIDGET(record->web_view), TRUE);
  gtk_box_append(GTK_BOX(box), GTK_WIDGET(record->web_view));
  apply_geometry(*record, plan, box);
  attach(app, *record);
  return std::unique_ptr<BackendWindow>(std::move(record));
}

Result<std::optional<Monitor>> GtkBackend::primary_monitor() {
  KESTRIN_REQUIRE_MAIN_THREAD();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("no display");
  GdkMonitor* monitor = primary_monitor_of(display);
  if (!monitor) return std::optional<Monitor>{};
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  int scale = gdk_monitor_get_scale_factor(monitor);
  Monitor out;
  out.scale = scale;
  out.x = double(geometry.x) * scale;
  out.y = double(geometry.y) * scale;
  out.width = double(geometry.width) * scale;
  out.height = double(geometry.height) * scale;
  return std::optional<Monitor>{out};
}

}  // namespace gtk
}  // namespace kestrin::framework
