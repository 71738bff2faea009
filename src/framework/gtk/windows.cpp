// Windows and their operations on GTK. Every operation finds its window by label; called off the
// main thread it is queued to the event loop in the order issued.
#include <gdk/gdkx.h>

#include "framework/gtk/app_state.hpp"
#include "framework/gtk/c_entry.hpp"
#include "framework/gtk/main_thread.hpp"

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
  WindowRecord* record = find_record(*link.app.state, link.label);
  return record && GTK_WIDGET(record->window) == widget ? record : nullptr;
}

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
  return gtk::guarded("the close request handler", FALSE, [&]() -> gboolean {
    const auto& link = *static_cast<WindowLink*>(data);
    WindowRecord* record = record_of(link, widget);
    if (!record) return FALSE;
    WindowEvent event{WindowEventKind::close_requested};
    if (link.app.state->builder.window_event_hook) {
      link.app.state->builder.window_event_hook(Window{link.app, link.label}, event);
    }
    if (event.close_prevented) return TRUE;
    // Windows kept for the run answer a close request (Alt+F4, a taskbar, a script) by hiding.
    record = record_of(link, widget);
    if (record && record->hide_on_close) {
      gtk_widget_hide(widget);
      return TRUE;
    }
    return FALSE;
  });
}

gboolean on_focus_change(GtkWidget* widget, GdkEventFocus* focus, gpointer data) {
  gtk::guarded("the focus handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    if (!record_of(link, widget) || !link.app.state->builder.window_event_hook) return;
    WindowEvent event{focus->in ? WindowEventKind::focused : WindowEventKind::unfocused};
    link.app.state->builder.window_event_hook(Window{link.app, link.label}, event);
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

// However a window goes (destroyed from outside, a close nobody prevented), its label, its
// record, its references and its pages' listeners go with it.
void on_destroy(GtkWidget* widget, gpointer data) {
  gtk::guarded("the window destroy handler", [&] {
    const auto& link = *static_cast<WindowLink*>(data);
    AppState& state = *link.app.state;
    if (!record_of(link, widget)) return;
    {
      std::lock_guard lock(state.labels_mutex);
      state.labels.erase(link.label);
    }
    std::erase_if(state.listeners, [&](const EventListener& l) { return l.webview_label == link.label; });
    auto found = state.windows.find(link.label);
    std::unique_ptr<WindowRecord> gone = std::move(found->second);
    state.windows.erase(found);
    // `gone` drops its references here; GTK still holds the widget until its destroy ends.
  });
}

void set_window_icon(GtkWindow* window, const Icon& icon) {
  if (icon.rgba.size() != std::size_t(icon.width) * icon.height * 4 || icon.width == 0) return;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  auto pixbuf = gtk::adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                     int(icon.width), int(icon.height),
                                                     int(icon.width) * 4));
  g_bytes_unref(bytes);
  gtk_window_set_icon(window, pixbuf.get());
}

// The page address of a definition: "index.html" is the base itself, other names resolve
// against it, absolute addresses load unchanged.
Result<url::Url> definition_address(const AppState& state, const std::string& name) {
  if (!state.site) return fail("the front-end location is not a URL");
  if (name == "index.html") return *state.site;
  auto absolute = url::parse(name);
  if (absolute) return std::move(absolute).value();
  auto resolved = url::parse(name, &*state.site);
  if (!resolved) return fail(std::string(resolved.error().text()));
  return std::move(resolved).value();
}

Result<void> run_on_main(const AppHandle& app, std::function<Result<void>()> op) {
  if (on_main_thread()) return op();
  return post(app, [op = std::move(op)] { (void)op(); });
}

// Re-found on the main thread when the operation runs, so a queued operation never holds a
// window that the label no longer names.
template <class Op>
Result<void> window_op(const Window& window, Op op) {
  AppHandle app = window.app;
  std::string label = window.label;
  return run_on_main(app, [app, label, op]() -> Result<void> {
    WindowRecord* record = find_record(*app.state, label);
    if (!record) return fail("no window labelled " + label);
    return op(*record);
  });
}

guint32 server_time(GtkWindow* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
  return GDK_CURRENT_TIME;
}

}  // namespace

WindowRecord* find_record(AppState& state, std::string_view label) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  auto it = state.windows.find(std::string(label));
  return it == state.windows.end() ? nullptr : it->second.get();
}

Result<Window> attach_window(const AppHandle& app, std::unique_ptr<WindowRecord> record) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  AppState& state = *app.state;
  if (state.windows.count(record->label)) return fail("a window labelled " + record->label + " exists already");
  GtkWindow* window = record->window;
  record->window_owner = gtk::ref(window);
  record->web_view_owner = gtk::ref(record->web_view);
  auto* link = new WindowLink{app, record->label};
  // The window owns the link: it goes when the last reference to the window does.
  g_object_set_data_full(G_OBJECT(window), "kestrin-window", link,
                         +[](gpointer p) { delete static_cast<WindowLink*>(p); });
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), link);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_change), link);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_change), link);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), link);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), link);
  keep_gesture_keys_from_pages(window);
  gtk_application_add_window(state.application, window);
  std::string label = record->label;
  state.windows.emplace(label, std::move(record));
  {
    std::lock_guard lock(state.labels_mutex);
    state.labels.insert(label);
  }
  return Window{app, label};
}

Result<Window> create_window(const AppHandle& app, const WindowDefinition& definition,
                             DownloadHook download_hook) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  AppState& state = *app.state;
  auto address = definition_address(state, definition.url);
  if (!address) return fail(address.error());

  auto record = std::make_unique<WindowRecord>();
  record->label = definition.label;
  record->download_hook = std::move(download_hook);
  record->focusable = definition.focusable;
  record->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = record->window;
  gtk_window_set_title(window, definition.title.c_str());
  gtk_window_set_decorated(window, definition.decorations);
  gtk_window_set_resizable(window, definition.resizable);
  gtk_window_set_deletable(window, definition.closable);
  gtk_window_set_accept_focus(window, definition.focusable);
  gtk_window_set_focus_on_map(window, definition.focus && definition.focusable);
  if (definition.always_on_top) gtk_window_set_keep_above(window, TRUE);
  record->keep_above = definition.always_on_top;
  record->sticky = definition.visible_on_all_workspaces;
  if (definition.always_on_bottom) gtk_window_set_keep_below(window, TRUE);
  if (definition.visible_on_all_workspaces) gtk_window_stick(window);
  if (!definition.minimizable && !definition.maximizable) gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  set_window_icon(window, state.builder.context.window_icon);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  setup_web_view(app, *record);
  install_standard_menu(app, *record);
  if (record->menu_bar) gtk_box_pack_start(GTK_BOX(box), record->menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(record->web_view), TRUE, TRUE, 0);
  gtk_widget_show_all(box);

  // Sizes are the page's: the menu bar's height comes on top of the inner size.
  int menu_height = 0;
  if (record->menu_bar) gtk_widget_get_preferred_height(record->menu_bar, nullptr, &menu_height);
  gtk_window_set_default_size(window, int(definition.width), int(definition.height) + menu_height);
  GdkGeometry hints{};
  int mask = 0;
  if (definition.min_width || definition.min_height) {
    hints.min_width = int(definition.min_width.value_or(0));
    hints.min_height = int(definition.min_height.value_or(0)) + menu_height;
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (definition.max_width || definition.max_height) {
    hints.max_width = definition.max_width ? int(*definition.max_width) : G_MAXINT / 2;
    hints.max_height = definition.max_height ? int(*definition.max_height) + menu_height : G_MAXINT / 2;
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, GdkWindowHints(mask));
  if (definition.x && definition.y) gtk_window_move(window, int(*definition.x), int(*definition.y));
  else if (definition.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (definition.maximized) gtk_window_maximize(window);
  if (definition.fullscreen) gtk_window_fullscreen(window);

  WebKitWebView* view = record->web_view;
  auto attached = attach_window(app, std::move(record));
  if (!attached) return attached;
  webkit_web_view_load_uri(view, address->href().c_str());
  if (definition.visible) {
    if (definition.focus) gtk_window_present(window);
    else gtk_widget_show(GTK_WIDGET(window));
  }
  return attached;
}

Result<Window> create_window(const AppHandle& app, const std::string& label,
                             const url::Url& address, const WindowAttributes& attributes) {
  KESTRIN_REQUIRE_MAIN_THREAD();
  auto record = std::make_unique<WindowRecord>();
  record->label = label;
  record->focusable = attributes.focusable;
  record->hide_on_close = attributes.hide_on_close;
  record->sticky = attributes.visible_on_all_workspaces;
  record->keep_above = attributes.always_on_top;
  record->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = record->window;
  gtk_window_set_title(window, attributes.title.c_str());
  gtk_window_set_decorated(window, attributes.decorations);
  gtk_window_set_resizable(window, attributes.resizable);
  if (!attributes.focusable) {
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  if (attributes.skip_taskbar) gtk_window_set_skip_taskbar_hint(window, TRUE);
  if (attributes.always_on_top) gtk_window_set_keep_above(window, TRUE);
  if (attributes.visible_on_all_workspaces) gtk_window_stick(window);
  set_window_icon(window, app.state->builder.context.window_icon);

  setup_web_view(app, *record);
  GtkWidget* view = GTK_WIDGET(record->web_view);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  gtk_window_set_default_size(window, int(attributes.width), int(attributes.height));
  if (!attributes.resizable) gtk_widget_set_size_request(view, int(attributes.width), int(attributes.height));

  WebKitWebView* web_view = record->web_view;
  auto attached = attach_window(app, std::move(record));
  if (!attached) return attached;
  webkit_web_view_load_uri(web_view, address.href().c_str());
  if (attributes.visible) gtk_widget_show(GTK_WIDGET(window));
  // A hidden window exists on the display all the same, unmapped, with its hints and states in
  // place; its first show then only maps it.
  else gtk_widget_realize(GTK_WIDGET(window));
  return attached;
}

std::optional<Window> get_window(const AppHandle& app, std::string_view label) {
  if (!app.state) return std::nullopt;
  std::lock_guard lock(app.state->labels_mutex);
  if (!app.state->labels.count(std::string(label))) return std::nullopt;
  return Window{app, std::string(label)};
}

Result<void> show(const Window& window) {
  return window_op(window, [app = window.app](WindowRecord& record) -> Result<void> {
    GtkWindow* w = record.window;
    // Window managers may drop these across a hide; assert them before every show.
    if (record.sticky) gtk_window_stick(w);
    if (record.keep_above) gtk_window_set_keep_above(w, TRUE);
    if (!gtk_widget_get_visible(GTK_WIDGET(w)) && !record.showing) {
      // The web view passes its new visibility to the page on a later turn of the loop; events
      // sent meanwhile would reach a page that still counts itself hidden (timers throttled,
      // no animation frames). They wait until the loop has nothing more urgent to do.
      record.showing = true;
      auto* link = new WindowLink{app, record.label};
      g_idle_add_full(G_PRIORITY_LOW, +[](gpointer data) -> gboolean {
        gtk::guarded("showing a window", [&] {
          const auto& link = *static_cast<WindowLink*>(data);
          if (WindowRecord* shown = find_record(*link.app.state, link.label)) release_held_scripts(*shown);
        });
        return G_SOURCE_REMOVE;
      }, link, +[](gpointer p) { delete static_cast<WindowLink*>(p); });
    }
    gtk_widget_show(GTK_WIDGET(w));
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_raise(gdk_window);
    return success();
  });
}

Result<void> hide(const Window& window) {
  return window_op(window, [](WindowRecord& record) -> Result<void> {
    gtk_widget_hide(GTK_WIDGET(record.window));
    return success();
  });
}

Result<void> unminimize(const Window& window) {
  return window_op(window, [](WindowRecord& record) -> Result<void> {
    if (record.minimized) gtk_window_deiconify(record.window);
    return success();
  });
}

Result<void> set_focus(const Window& window) {
  return window_op(window, [](WindowRecord& record) -> Result<void> {
    GtkWindow* w = record.window;
    if (!record.focusable) return success();
    if (!gtk_widget_get_visible(GTK_WIDGET(w)) || record.minimized) return success();
    gtk_window_present_with_time(w, server_time(w));
    return success();
  });
}

Result<void> set_position(const Window& window, double x, double y) {
  return window_op(window, [x, y](WindowRecord& record) -> Result<void> {
    gtk_window_move(record.window, int(x), int(y));
    return success();
  });
}

Result<std::optional<Monitor>> primary_monitor(const AppHandle&) {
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

}  // namespace kestrin::framework
