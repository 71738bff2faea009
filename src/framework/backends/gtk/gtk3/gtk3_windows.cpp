// Windows and their web views on GTK: one construction path for every window, the window
// operations the core asks of a window's record, and the signals that end or change a window.
// The portable side (labels, queuing off the main thread, held scripts) is the core's.
#include <gdk/gdkx.h>

#include <algorithm>

#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/linux/c_entry.hpp"
#include "framework/backends/linux/main_thread.hpp"
#include "framework/backends/gtk/recovery.hpp"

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

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  return gtk::guarded("the close request handler", FALSE, [&]() -> gboolean {
    const auto& link = *static_cast<WindowLink*>(data);
    if (!record_of(link, widget)) return FALSE;
    switch (report::close_asked(link.app, link.label)) {
      case CloseOutcome::prevented: return TRUE;
      case CloseOutcome::hide:
        if (record_of(link, widget)) {
          gtk_widget_hide(widget);
          return TRUE;
        }
        return FALSE;
      case CloseOutcome::close: return FALSE;
    }
    return FALSE;
  });
}

gboolean on_focus_change(GtkWidget* widget, GdkEventFocus* focus, gpointer data) {
  gtk::guarded("the focus handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    if (!record_of(link, widget)) return;
    report::window_event(link.app, link.label, focus->in ? WindowEventKind::focused : WindowEventKind::unfocused);
  });
  return FALSE;
}

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  if (WindowRecord* record = record_of(*static_cast<WindowLink*>(data), widget)) {
    record->minimized = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    record->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    record->maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  }
  return FALSE;
}

// A panel's X events, before GDK handles them: what the window manager did to it is answered.
GdkFilterReturn on_panel_xevent(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  gtk::guarded("the panel's X event handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = find_record(link.app, link.label);
    if (!record || !record->alive() || !record->panel) return;
    // Another client may destroy the panel's X window at any moment: what the keeper then asks
    // of it fails, and those errors are dropped (untrapped, GDK ends the program on them).
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(record->window));
    gdk_x11_display_error_trap_push(display);
    x11::panel_event(*record->panel, *static_cast<XEvent*>(xevent));
    gdk_x11_display_error_trap_pop_ignored(display);
  });
  return GDK_FILTER_CONTINUE;
}

// A panel is watched from its realization; the filter goes with its GdkWindow.
void on_realize(GtkWidget* widget, gpointer data) {
  gtk::guarded("the window realize handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = record_of(link, widget);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    if (!record || !record->panel || !gdk_window || !GDK_IS_X11_WINDOW(gdk_window)) return;
    x11::PanelKeeper& panel = *record->panel;
    panel.display = gdk_x11_display_get_xdisplay(gdk_window_get_display(gdk_window));
    panel.window = gdk_x11_window_get_xid(gdk_window);
    panel.scale = std::max(1, gdk_window_get_scale_factor(gdk_window));
    GdkDisplay* display = gdk_window_get_display(gdk_window);
    gdk_x11_display_error_trap_push(display);
    x11::panel_watch(panel);
    gdk_x11_display_error_trap_pop_ignored(display);
    gdk_window_add_filter(gdk_window, on_panel_xevent, data);
  });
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

void set_window_icon(GtkWindow* window, const Icon& icon) {
  if (icon.rgba.size() != std::size_t(icon.width) * icon.height * 4 || icon.width == 0) return;
  gtk::BytesPtr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  auto pixbuf = gtk::adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                     int(icon.width), int(icon.height),
                                                     int(icon.width) * 4));
  gtk_window_set_icon(window, pixbuf.get());
}

void apply_hints(GtkWindow* window, const WindowPlan& plan) {
  gtk_window_set_title(window, plan.title.c_str());
  gtk_window_set_decorated(window, plan.decorations);
  gtk_window_set_resizable(window, plan.resizable);
  gtk_window_set_deletable(window, plan.closable);
  gtk_window_set_accept_focus(window, plan.focusable);
  gtk_window_set_focus_on_map(window, plan.focus_on_map);
  if (plan.skip_taskbar) gtk_window_set_skip_taskbar_hint(window, TRUE);
  if (plan.skip_pager) gtk_window_set_skip_pager_hint(window, TRUE);
  if (plan.kind == WindowPlan::Kind::utility) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  if (plan.kind == WindowPlan::Kind::dialog) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (plan.always_on_top) gtk_window_set_keep_above(window, TRUE);
  if (plan.always_on_bottom) gtk_window_set_keep_below(window, TRUE);
  if (plan.visible_on_all_workspaces) gtk_window_stick(window);
}

// Sizes are the page's: the menu bar's height comes on top of the inner size.
void apply_geometry(WindowRecord& record, const WindowPlan& plan) {
  GtkWindow* window = record.window;
  int menu_height = 0;
  if (record.menu_bar) gtk_widget_get_preferred_height(record.menu_bar, nullptr, &menu_height);
  gtk_window_set_default_size(window, int(plan.width), int(plan.height) + menu_height);
  if (plan.fixed_size) gtk_widget_set_size_request(GTK_WIDGET(record.web_view), int(plan.width), int(plan.height));
  GdkGeometry hints{};
  int mask = 0;
  if (plan.min_width || plan.min_height) {
    hints.min_width = int(plan.min_width.value_or(0));
    hints.min_height = int(plan.min_height.value_or(0)) + menu_height;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (plan.max_width || plan.max_height) {
    hints.max_width = plan.max_width ? int(*plan.max_width) : G_MAXINT / 2;
    hints.max_height = plan.max_height ? int(*plan.max_height) + menu_height : G_MAXINT / 2;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, GdkWindowHints(mask));
  if (plan.x && plan.y) gtk_window_move(window, int(*plan.x), int(*plan.y));
  else if (plan.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (plan.maximized) gtk_window_maximize(window);
  if (plan.fullscreen) gtk_window_fullscreen(window);
}

void attach(const AppHandle& app, WindowRecord& record) {
  GtkWindow* window = record.window;
  record.window_owner = gtk::ref(window);
  record.web_view_owner = gtk::ref(record.web_view);
  // The window owns the link: it goes when the last reference to the window does, after the
  // handlers below, which the window drops when it is disposed.
  auto* link = gtk::attach_owned(window, "kestrin-window", std::make_unique<WindowLink>(WindowLink{app, record.label}));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), link);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_change), link);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_change), link);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), link);
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), link);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), link);
  keep_gesture_keys_from_pages(window);
  gtk_application_add_window(gtk::backend_of(app).application.get(), window);
}

guint32 server_time(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
  return GDK_CURRENT_TIME;
}

// What an operation on a record whose widget is gone answers.
Result<void> window_gone(const WindowRecord& record) { return fail(report::no_window_text(record.label)); }

}  // namespace

void WindowRecord::first_show(const WindowPlan& plan) {
  if (!alive()) return;
  GtkWidget* widget = GTK_WIDGET(window);
  if (plan.visible && plan.present) gtk_window_present(window);
  else if (plan.visible) gtk_widget_show(widget);
  // A hidden window exists on the display all the same, unmapped, with its hints and states in
  // place; its first show then only maps it.
  else gtk_widget_realize(widget);
}

Result<void> WindowRecord::show() {
  if (!alive()) return window_gone(*this);
  // Window managers may drop these across a hide; assert them before every show.
  if (sticky) gtk_window_stick(window);
  if (keep_above) gtk_window_set_keep_above(window, TRUE);
  if (panel) x11::panel_showing(*panel);
  gtk_widget_show(GTK_WIDGET(window));
  if (!alive()) return success();
  if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_raise(gdk_window);
  return success();
}

Result<void> WindowRecord::hide() {
  if (!alive()) return window_gone(*this);
  gtk_widget_hide(GTK_WIDGET(window));
  return success();
}

Result<void> WindowRecord::unminimize() {
  if (!alive()) return window_gone(*this);
  if (!minimized) return success();
  // ICCCM's way: the window mapped again. Some window managers (mutter) leave an iconic window
  // iconic at that and restore it only when it is activated, as EWMH lets a client ask, with a
  // timestamp (the server's: newer than any input, so the request is never refused as stale).
  gtk_window_deiconify(window);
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
  gtk_window_move(window, int(x), int(y));
  if (panel) panel->kept.place = std::pair<int, int>(int(x), int(y));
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
  record->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  apply_hints(record->window, plan);
  set_window_icon(record->window, options.window_icon);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(record->window), box);
  setup_web_view(app, *record);
  if (plan.standard_menu) install_standard_menu(app, *record);
  if (record->menu_bar) gtk_box_pack_start(GTK_BOX(box), record->menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(record->web_view), TRUE, TRUE, 0);
  gtk_widget_show_all(box);
  apply_geometry(*record, plan);
  attach(app, *record);
  return std::unique_ptr<BackendWindow>(std::move(record));
}

Result<std::optional<Monitor>> GtkBackend::primary_monitor() {
  KESTRIN_REQUIRE_MAIN_THREAD();
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("no display");
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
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
