// Tray icons that pages make, as resources: one record per icon under a resource id drawn from
// the image group's table (so `resources close` removes it too), with every plugin:tray|…
// command's argument check, change and answer. The platform side shows the icons and is told
// which one changed; it keeps only its own connection state. No platform type. Main thread.
//
//   new {id?, icon?, tooltip?, title?, menu?, iconAsTemplate?, showMenuOnLeftClick?, tempDirPath?}
//                                           → {rid, id}
//   get_by_id {id} → rid or null            remove_by_id {id} → true, or false for no such icon
//   set_icon {rid, icon}                    set_icon_as_template {rid, asTemplate}
//   set_icon_with_as_template {rid, icon, asTemplate}
//   set_menu {rid, menu}                    set_show_menu_on_left_click {rid, onLeft}
//   set_temp_dir_path {rid, path}           set_title {rid, title}
//   set_tooltip {rid, tooltip}              set_visible {rid, visible}
// icon is an image resource id (copied when given) or null, menu the rid of a Menu (not a
// submenu) or null.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/api/app.hpp"
#include "framework/core/commands/image_resources.hpp"
#include "framework/core/menus/menu_model.hpp"
#include "base/result.hpp"

namespace kestrin::framework {

struct TrayIcon {
  std::uint64_t rid = 0;
  std::string id;
  std::optional<Image> icon;
  bool icon_as_template = false;  // a macOS notion: recorded, shown as any icon here
  std::string tooltip;
  std::string title;
  std::uint64_t menu = 0;  // 0: none
  bool menu_on_left_click = true;
  std::optional<std::string> temp_dir;  // icons travel as pixel data here: recorded, unused
  bool visible = true;
  std::string owner;  // the web view that made it: click events go there
};

// Each icon holds a bus connection (a file descriptor) of its own: a page cannot run the process
// out of them.
inline constexpr std::size_t max_tray_icons = 64;

struct TrayTable {
  std::map<std::uint64_t, TrayIcon> icons;
  // Told the rid of each icon made, changed or removed (removed: no longer in the table).
  std::function<void(std::uint64_t rid)> changed;
};

const TrayIcon* find_tray(const TrayTable& trays, std::uint64_t rid);
bool remove_tray(TrayTable& trays, std::uint64_t rid);
// A menu was closed: icons showing it show none (the platform side calls this).
void drop_menu(TrayTable& trays, std::uint64_t menu_rid);

struct TrayTables {
  TrayTable& trays;
  const MenuTable& menus;
  ResourceTable& resources;
};
Result<nlohmann::json> tray_command(TrayTables tables, std::string_view command, const nlohmann::json& args,
                                    const std::string& owner);

// Clicks on an icon reach the page that made it as this event, with
// {id, rid, type: "Click", button: "Left" | "Middle" | "Right", x, y} (screen position), or
// {id, rid, type: "Scroll", delta, orientation: "Vertical" | "Horizontal"}.
inline constexpr const char* tray_event = "tray://event";
enum class TrayButton { left, middle, right };
nlohmann::json tray_click_event(const TrayIcon& icon, TrayButton button, long long x, long long y);
nlohmann::json tray_scroll_event(const TrayIcon& icon, long long delta, bool horizontal);

}  // namespace kestrin::framework
