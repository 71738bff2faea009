// Menus that pages build, as resources: menus and their items live in one table under resource
// ids drawn from the image group's table (so `resources close` frees them too), and every
// plugin:menu|… command's argument check, change and answer is made here. The platform side
// draws widgets from this table and is told which tree changed; it holds no state of its own.
// No platform type. Main thread: the tables have no lock.
//
// Item descriptions, as pages send them ({…} objects, or the rid of an item in no menu):
//   {kind?, id?, text?, accelerator?, enabled?, checked?, predefined?, icon?, items?}
// kind is "Menu", "Submenu", "MenuItem", "Check", "Separator" or "Predefined"; without one it is
// Submenu when items are given, Predefined with predefined, Check with checked, else MenuItem.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/api/app.hpp"
#include "framework/core/menus/accelerator.hpp"
#include "framework/core/backend/menu_host.hpp"
#include "framework/core/commands/image_resources.hpp"
#include "base/result.hpp"

namespace kestrin::framework {

enum class MenuKind { menu, submenu, item, check, separator, predefined };

// What a predefined item does; its text and accelerator come with it.
enum class Predefined { separator, undo, redo, cut, copy, paste, select_all, close_window, minimize, maximize,
                        fullscreen, hide, quit, about, reload, zoom_in, zoom_out, actual_size };

// The predefined items: the name pages give them, the text and accelerator they show, and the
// further keys that work them without being shown (browsers' Ctrl++ and keypad keys for zoom).
struct PredefinedItem {
  Predefined which;
  const char* name;
  const char* text;
  const char* accelerator;  // "": none
  std::vector<const char*> more_accelerators;
};
const std::vector<PredefinedItem>& predefined_items();
const PredefinedItem& predefined_item(Predefined which);

struct MenuNode {
  std::uint64_t rid = 0;
  MenuKind kind = MenuKind::item;
  std::string id;  // the page's name for the item, carried by its activation event
  std::string text;
  std::string accelerator;  // as the page wrote it; empty: none
  // The standard menu's access keys: the byte of `text` underlined and typed with Alt. Pages'
  // texts show as written, with none.
  std::optional<std::size_t> access_key;
  bool enabled = true;
  bool checked = false;
  Predefined predefined = Predefined::separator;
  std::optional<Image> icon;
  std::vector<std::uint64_t> children;  // menus and submenus
  std::uint64_t parent = 0;             // 0: in no menu
  std::string owner;                    // the web view that made it: activation events go there
};

// A menu holds at most this many items directly, and menus nest at most this deep: a page's
// list cannot stall the main thread drawing widgets.
inline constexpr std::size_t max_menu_items = 1000;
inline constexpr std::size_t max_menu_depth = 16;

struct MenuTable {
  std::map<std::uint64_t, MenuNode> nodes;
  // Told the root of each tree that changed, once the change is made; a root the table no
  // longer holds was closed.
  std::function<void(std::uint64_t root)> changed;
};

const MenuNode* find_node(const MenuTable& menus, std::uint64_t rid);
// The top of the tree the node is in (itself when in no menu).
std::uint64_t root_of(const MenuTable& menus, std::uint64_t rid);
// Frees the node and everything under it, taking it out of its menu; false for an unknown id.
bool close_node(MenuTable& menus, std::uint64_t rid);

// The commands, on explicit tables (the group passes the application's). `owner` is the calling
// web view's label. Answers are the JSON the page receives.
struct MenuTables {
  MenuTable& menus;
  ResourceTable& resources;
};
Result<nlohmann::json> menu_command(MenuTables tables, std::string_view command, const nlohmann::json& args,
                                    const std::string& owner);

// The standard menu's contents as a new menu: the menu bar the main window shows, and the
// create_default command's answer. Application menu titled with the product name (About, Hide,
// Quit), File (Close Window), Edit (Undo, Redo, Cut, Copy, Paste, Select All), View (Reload,
// Full Screen, Zoom In, Zoom Out, Actual Size), Window (Minimize, Maximize, Close Window), Help.
std::uint64_t create_default_menu(MenuTables tables, const std::string& owner, const std::string& product_name);

// Argument checks of the commands that the platform side carries out itself.
// {rid} naming a menu or submenu (popups take either); with `top_only`, a Menu, which is never
// inside another and so the root of the tree it shows (menu bars and tray icons take those).
Result<std::uint64_t> menu_rid_arg(const MenuTable& menus, const nlohmann::json& args, bool top_only = false);
// popup {rid, at?: {x, y}, window?}: at a position in the window (logical pixels from its page's
// top-left corner), or at the pointer.
struct PopupRequest {
  std::uint64_t rid = 0;
  std::optional<std::string> window;  // none: the caller's
  std::optional<std::pair<double, double>> at;
};
Result<PopupRequest> popup_request(const MenuTable& menus, const nlohmann::json& args);
// set_as_app_menu / set_as_window_menu {rid, window?}; rid null takes the site's menu away.
struct MenuBarRequest {
  std::optional<std::uint64_t> rid;
  std::optional<std::string> window;
};
Result<MenuBarRequest> menu_bar_request(const MenuTable& menus, const nlohmann::json& args);

// An item's activation: check items flip first. Separators, submenus, menus and disabled items
// do nothing (none).
struct Activation {
  std::string owner;
  nlohmann::json payload;                // {id, rid[, checked]}, for the page's event
  std::optional<Predefined> predefined;  // what the platform does instead of an event
};
std::optional<Activation> activate(MenuTable& menus, std::uint64_t rid);

// The event that carries an item's activation to the page that made it.
inline constexpr const char* menu_event = "menu://item-activated";

// The text a predefined item shows.
std::string predefined_text(Predefined which);

}  // namespace kestrin::framework
