// The application's menus, tray icons and resources, kept in its record: the pages' resource
// table (images, and the ids menus and tray icons draw), their menus and tray icons, and the
// standard menu's tree in a table of its own so that no page can reach it by resource id.
// Main thread.
#pragma once

#include <cstdint>
#include <set>

#include "framework/core/commands/image_resources.hpp"
#include "framework/core/menus/menu_model.hpp"
#include "framework/core/menus/tray_model.hpp"

namespace kestrin::framework {

namespace core {
struct AppCore;
}

struct MenuState {
  MenuState();
  MenuState(const MenuState&) = delete;
  MenuState& operator=(const MenuState&) = delete;

  ResourceTable resources;  // the pages' resources; closing an id frees a menu or icon too
  MenuTable pages;          // the pages' menus
  TrayTable trays;
  MenuTables page_tables() { return {pages, resources}; }
  TrayTables tray_tables() { return {trays, pages, resources}; }

  ResourceTable ids;  // the standard menu's resource ids; it holds no images
  MenuTable standard;
  std::uint64_t standard_rid = 0;  // 0: not made yet
  // The pages' menus as the core follows them for the platform (menu_actions.hpp): whether it
  // does, and the trees whose redraw is queued (redraws are coalesced onto the loop).
  bool watching = false;
  std::set<std::uint64_t> redraws_due;
};

// The application's record of them, made at its first use.
MenuState& menu_state(core::AppCore& core);
MenuState& menu_state(const AppHandle& app);

}  // namespace kestrin::framework
