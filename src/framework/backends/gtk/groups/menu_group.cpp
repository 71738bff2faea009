// The menu group's drawing on GTK: the portable command table (core/menus/menu_model.hpp) asks,
// gtk3/gtk3_menu_widgets.cpp and gtk4/gtk4_menu_widgets.cpp draw; and the window operations the
// core's predefined items stand for (core/menus/menu_actions.cpp says which does what).
#include "framework/backends/gtk/desktop.hpp"
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"
#include "framework/backends/gtk/recovery.hpp"

namespace kestrin::framework::gtk {
namespace {

WindowRecord* live_record(const AppHandle& app, const std::string& window) {
  WindowRecord* record = find_record(app, window);
  return record && record->alive() ? record : nullptr;
}

const char* webkit_command(EditCommand command) {
  switch (command) {
    case EditCommand::undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case EditCommand::redo: return WEBKIT_EDITING_COMMAND_REDO;
    case EditCommand::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case EditCommand::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case EditCommand::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case EditCommand::select_all: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  return WEBKIT_EDITING_COMMAND_COPY;
}

}  // namespace

void GtkMenus::redraw(const AppHandle& app, std::uint64_t root) {
  redraw_site_bars(app, root);
  tray_menus_changed(app, root);
}

Result<void> GtkMenus::popup(const AppHandle& app, std::uint64_t rid, const std::string& window,
                             std::optional<std::pair<double, double>> at) {
  return popup_menu(app, rid, window, at);
}

Result<void> GtkMenus::set_app_menu(const AppHandle& app, std::optional<std::uint64_t> rid) {
  return set_menu_bar(app, std::string(main_window_label), rid);
}

Result<void> GtkMenus::set_window_menu(const AppHandle& app, const std::string& window,
                                       std::optional<std::uint64_t> rid) {
  return set_menu_bar(app, window, rid);
}

void GtkMenus::edit(const AppHandle& app, const std::string& window, EditCommand command) {
  if (WindowRecord* record = live_record(app, window))
    webkit_web_view_execute_editing_command(record->web_view, webkit_command(command));
}

void GtkMenus::close_window(const AppHandle& app, const std::string& window) {
  if (WindowRecord* record = live_record(app, window)) request_close(record->window);
}

void GtkMenus::minimize(const AppHandle& app, const std::string& window) {
  if (WindowRecord* record = live_record(app, window)) {
#if KESTRIN_GTK4
    gtk_window_minimize(record->window);
#else
    gtk_window_iconify(record->window);
#endif
  }
}

void GtkMenus::toggle_maximized(const AppHandle& app, const std::string& window) {
  WindowRecord* record = live_record(app, window);
  if (!record) return;
  if (record->maximized) gtk_window_unmaximize(record->window);
  else gtk_window_maximize(record->window);
}

void GtkMenus::toggle_fullscreen(const AppHandle& app, const std::string& window) {
  WindowRecord* record = live_record(app, window);
  if (!record) return;
  if (record->fullscreen) gtk_window_unfullscreen(record->window);
  else gtk_window_fullscreen(record->window);
}

void GtkMenus::reload(const AppHandle& app, const std::string& window) {
  if (WindowRecord* record = live_record(app, window)) reload_page(record->web_view);
}

void GtkMenus::zoom(const AppHandle& app, const std::string& window, ZoomChange change) {
  if (WindowRecord* record = live_record(app, window)) zoom_view(record->web_view, change);
}

void GtkMenus::show_about(const AppHandle& app, const std::string& window) {
  if (WindowRecord* record = live_record(app, window)) show_about_dialog(app, record->window);
}

}  // namespace kestrin::framework::gtk
