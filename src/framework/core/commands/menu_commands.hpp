// plugin:menu|…: the menu table's commands (core/menus/menu_model.hpp) as a command group.
#pragma once

#include "framework/api/app.hpp"
#include "framework/core/backend/menu_host.hpp"
#include "framework/core/menus/menu_model.hpp"

namespace kestrin::framework {

// The plugin:menu group on explicit tables: menu_command for the calling web view, and
// create_default {} → {rid, id} (texts from the application's product name), popup, the menu
// bars and macOS's two menus drawn by `host`; from the first command on the core follows the
// table for it.
Service menu_service(MenuTables tables, MenuHost& host);

}  // namespace kestrin::framework
