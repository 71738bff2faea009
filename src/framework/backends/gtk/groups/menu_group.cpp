// plugin:menu|… on GTK: the portable command table (framework/menu_model.hpp) with popups and the
// site's menu bar drawn here. On this platform there is no application-wide menu: set_as_app_menu,
// like set_as_window_menu, replaces the main window's menu bar, and the two commands for macOS's
// Help and Window menus accept a menu and do nothing.
#include "framework/backends/gtk/gtk_backend.hpp"
#include "framework/backends/gtk/builtin_groups.hpp"
#include "framework/backends/gtk/groups/menu_widgets.hpp"
#include "framework/core/menus/menu_model.hpp"

namespace kestrin::framework {

Service menu_group() {
  MenuOperations operations;
  operations.before_each = watch_menus;
  operations.product_name = [](const AppHandle& app) { return framework::context(app).product_name; };
  operations.popup = popup_menu;
  operations.set_app_menu = [](const AppHandle& app, std::optional<std::uint64_t> rid) {
    return set_menu_bar(app, "main", rid);
  };
  operations.set_window_menu = set_menu_bar;
  return menu_service({menu_table(), resource_table()}, std::move(operations));
}

}  // namespace kestrin::framework
