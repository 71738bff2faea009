// The menu group's drawing on GTK: the portable command table (core/menus/menu_model.hpp) asks,
// gtk3/gtk3_menu_widgets.cpp and gtk4/gtk4_menu_widgets.cpp draw.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"

namespace kestrin::framework::gtk {

void GtkMenus::follow(const AppHandle& app) { watch_menus(app); }

Result<void> GtkMenus::popup(const AppHandle& app, std::uint64_t rid, const std::string& window,
                             std::optional<std::pair<double, double>> at) {
  return popup_menu(app, rid, window, at);
}

Result<void> GtkMenus::set_app_menu(const AppHandle& app, std::optional<std::uint64_t> rid) {
  return set_menu_bar(app, "main", rid);
}

Result<void> GtkMenus::set_window_menu(const AppHandle& app, const std::string& window,
                                       std::optional<std::uint64_t> rid) {
  return set_menu_bar(app, window, rid);
}

}  // namespace kestrin::framework::gtk
