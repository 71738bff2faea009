#include "framework/core/menus/tray_model.hpp"

#include "framework/core/commands/args.hpp"

namespace kestrin::framework {
namespace {

using commands::bool_arg;
using commands::is_natural;
using nlohmann::json;

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// A text, or null for none (empty).
Result<std::string> text_or_null(const json& args, const char* name) {
  std::string invalid = std::string("invalid args: ") + name + " must be a string or null";
  if (!args.contains(name)) return fail(invalid);
  if (args[name].is_null()) return std::string();
  if (!args[name].is_string()) return fail(invalid);
  std::string text = args[name].get<std::string>();
  if (has_nul(text)) return fail(std::string("invalid args: ") + name + " must not contain NUL");
  return text;
}

Result<std::optional<Image>> icon_arg(const ResourceTable& resources, const json& args) {
  if (!args.contains("icon")) return fail("invalid args: icon must be an image resource id or null");
  const json& value = args["icon"];
  if (value.is_null()) return std::optional<Image>{};
  if (!is_natural(value)) return fail("invalid args: icon must be an image resource id or null");
  const Image* image = find_image(resources, value.get<std::uint64_t>());
  if (!image) return fail("unknown image resource id " + std::to_string(value.get<std::uint64_t>()));
  return std::optional<Image>{*image};
}

Result<std::uint64_t> menu_arg(const MenuTable& menus, const json& args) {
  if (!args.contains("menu")) return fail("invalid args: menu must be a menu's rid or null");
  if (args["menu"].is_null()) return std::uint64_t(0);
  auto rid = menu_rid_arg(menus, json{{"rid", args["menu"]}}, true);
  if (!rid) return fail(rid.error());
  return *rid;
}

Result<TrayIcon*> tray_arg(TrayTable& trays, const json& args) {
  if (!args.contains("rid") || !is_natural(args["rid"])) return fail("invalid args: rid must be a non-negative integer");
  std::uint64_t rid = args["rid"].get<std::uint64_t>();
  auto it = trays.icons.find(rid);
  if (it == trays.icons.end()) return fail("unknown tray icon resource id " + std::to_string(rid));
  return &it->second;
}

TrayIcon* by_id(TrayTable& trays, const std::string& id) {
  for (auto& [rid, icon] : trays.icons)
    if (icon.id == id) return &icon;
  return nullptr;
}

Result<std::string> id_arg(const json& args) {
  if (!args.contains("id") || !args["id"].is_string()) return fail("invalid args: id must be a string");
  return args["id"].get<std::string>();
}

// Applies the options of `new` that may also come later, each checked before any is applied.
Result<void> apply_options(TrayTables t, TrayIcon& icon, const json& args) {
  TrayIcon next = icon;
  if (args.contains("icon")) {
    auto image = icon_arg(t.resources, args);
    if (!image) return fail(image.error());
    next.icon = std::move(image).value();
  }
  for (auto [name, field] : {std::pair{"tooltip", &TrayIcon::tooltip}, std::pair{"title", &TrayIcon::title}}) {
    if (!args.contains(name)) continue;
    auto text = text_or_null(args, name);
    if (!text) return fail(text.error());
    next.*field = *text;
  }
  if (args.contains("menu")) {
    auto menu = menu_arg(t.menus, args);
    if (!menu) return fail(menu.error());
    next.menu = *menu;
  }
  if (args.contains("iconAsTemplate")) {
    auto flag = bool_arg(args, "iconAsTemplate");
    if (!flag) return fail(flag.error());
    next.icon_as_template = *flag;
  }
  if (args.contains("showMenuOnLeftClick")) {
    auto flag = bool_arg(args, "showMenuOnLeftClick");
    if (!flag) return fail(flag.error());
    next.menu_on_left_click = *flag;
  }
  if (args.contains("tempDirPath")) {
    auto path = text_or_null(args, "tempDirPath");
    if (!path) return fail(path.error());
    next.temp_dir = path->empty() ? std::nullopt : std::optional<std::string>(*path);
  }
  icon = std::move(next);
  return success();
}

}  // namespace

const TrayIcon* find_tray(const TrayTable& trays, std::uint64_t rid) {
  auto it = trays.icons.find(rid);
  return it == trays.icons.end() ? nullptr : &it->second;
}

bool remove_tray(TrayTable& trays, std::uint64_t rid) {
  if (trays.icons.erase(rid) == 0) return false;
  if (trays.changed) trays.changed(rid);
  return true;
}

void drop_menu(TrayTable& trays, std::uint64_t menu_rid) {
  for (auto& [rid, icon] : trays.icons) {
    if (icon.menu != menu_rid) continue;
    icon.menu = 0;
    if (trays.changed) trays.changed(rid);
  }
}

Result<json> tray_command(TrayTables t, std::string_view command, const json& args, const std::string& owner) {
  if (!args.is_object()) return fail("invalid args: expected an object");
  if (command == "new") {
    if (t.trays.icons.size() >= max_tray_icons)
      return fail("at most " + std::to_string(max_tray_icons) + " tray icons can be shown at once");
    TrayIcon icon;
    icon.owner = owner;
    if (args.contains("id") && !args["id"].is_null()) {
      auto id = id_arg(args);
      if (!id) return fail(id.error());
      if (id->empty() || has_nul(*id)) return fail("invalid args: id must be a non-empty text without NUL");
      if (by_id(t.trays, *id)) return fail("a tray icon with id " + json(*id).dump() + " exists already");
      icon.id = *id;
    }
    auto applied = apply_options(t, icon, args);
    if (!applied) return fail(applied.error());
    icon.rid = t.resources.next_id++;
    if (icon.id.empty()) icon.id = "tray-" + std::to_string(icon.rid);
    std::uint64_t rid = icon.rid;
    json answer{{"rid", rid}, {"id", icon.id}};
    t.trays.icons.emplace(rid, std::move(icon));
    if (t.trays.changed) t.trays.changed(rid);
    return answer;
  }
  if (command == "get_by_id" || command == "remove_by_id") {
    auto id = id_arg(args);
    if (!id) return fail(id.error());
    TrayIcon* icon = by_id(t.trays, *id);
    if (command == "get_by_id") return icon ? json(icon->rid) : json(nullptr);
    return json(icon && remove_tray(t.trays, icon->rid));
  }
  auto found = tray_arg(t.trays, args);
  if (!found) return fail(found.error());
  TrayIcon& icon = **found;
  json options = json::object();
  auto rename = [&](const char* from, const char* to) -> Result<void> {
    if (!args.contains(from)) return fail(std::string("invalid args: missing ") + from);
    options[to] = args[from];
    return success();
  };
  Result<void> named = success();
  if (command == "set_icon") named = rename("icon", "icon");
  else if (command == "set_icon_as_template") named = rename("asTemplate", "iconAsTemplate");
  else if (command == "set_icon_with_as_template") {
    named = rename("icon", "icon");
    if (named) named = rename("asTemplate", "iconAsTemplate");
  } else if (command == "set_menu") named = rename("menu", "menu");
  else if (command == "set_show_menu_on_left_click") named = rename("onLeft", "showMenuOnLeftClick");
  else if (command == "set_temp_dir_path") named = rename("path", "tempDirPath");
  else if (command == "set_title") named = rename("title", "title");
  else if (command == "set_tooltip") named = rename("tooltip", "tooltip");
  else if (command == "set_visible") {
    auto visible = bool_arg(args, "visible");
    if (!visible) return fail(visible.error());
    icon.visible = *visible;
    if (t.trays.changed) t.trays.changed(icon.rid);
    return json(nullptr);
  } else {
    return fail("unknown tray command " + std::string(command));
  }
  if (!named) return fail(named.error());
  auto applied = apply_options(t, icon, options);
  if (!applied) return fail(applied.error());
  if (t.trays.changed) t.trays.changed(icon.rid);
  return json(nullptr);
}

json tray_click_event(const TrayIcon& icon, TrayButton button, long long x, long long y) {
  const char* name = button == TrayButton::left ? "Left" : button == TrayButton::middle ? "Middle" : "Right";
  return {{"id", icon.id}, {"rid", icon.rid}, {"type", "Click"}, {"button", name}, {"x", x}, {"y", y}};
}

json tray_scroll_event(const TrayIcon& icon, long long delta, bool horizontal) {
  return {{"id", icon.id},
          {"rid", icon.rid},
          {"type", "Scroll"},
          {"delta", delta},
          {"orientation", horizontal ? "Horizontal" : "Vertical"}};
}

}  // namespace kestrin::framework
