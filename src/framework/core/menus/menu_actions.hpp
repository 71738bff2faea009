// What choosing a menu item does, and when a platform draws menus again, the same on every
// platform: an item chosen (reported by the backend) is activated here, as its event to the page
// that made it or a predefined item's action, done through the menu host's window operations;
// changes of the pages' menus reach the host as one redraw per tree per turn of the loop, so a
// change made from inside an item's own activation never redraws the widget still in use. The
// standard menu is made here, once a run. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "framework/api/app.hpp"
#include "framework/core/menus/menu_model.hpp"

namespace kestrin::framework {

// Which table an item's tree is in: the pages' menus, or the application's standard menu.
enum class MenuTree { pages, standard };

// The table a backend draws the tree from.
const MenuTable& menu_table(const AppHandle& app, MenuTree tree);

// From the first call on (later calls do nothing) every change of the pages' menus is redrawn:
// the host is told it is followed, and then `redraw` once per changed tree per turn.
void follow_menus(const AppHandle& app);

// Queues the redraw of the tree under `root` for the next turn of the loop; a tree already
// queued is drawn once. A tree closed meanwhile is then taken off the tray icons showing it.
void schedule_redraw(const AppHandle& app, std::uint64_t root);

// The predefined item's action on the window `window`; nothing when no window has that label.
void perform(const AppHandle& app, Predefined which, const std::string& window);

// An item of the tree chosen in the window `window` (a menu bar's, a popup's or a tray menu's):
// a check item flips, then its event goes to the page that made it, or its predefined action
// is done. Separators, submenus, disabled and unknown items do nothing.
void activate_item(const AppHandle& app, MenuTree tree, std::uint64_t rid, const std::string& window);

// The standard menu's root in its own table, made at the first call with its items acting for
// `owner`.
std::uint64_t standard_menu(const AppHandle& app, const std::string& owner);

}  // namespace kestrin::framework
