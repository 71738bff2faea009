// plugin:tray|…: the tray table's commands (core/menus/tray_model.hpp) as a command group.
#pragma once

#include "framework/api/app.hpp"
#include "framework/core/menus/tray_model.hpp"

namespace kestrin::framework {

// The plugin:tray group: each command runs tray_command on `tables` for the calling web view,
// once `host` follows the tables (from the first call on).
Service tray_service(TrayTables tables, TrayHost& host);

}  // namespace kestrin::framework
