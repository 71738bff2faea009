#include "framework/core/menus/menu_model.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "framework/core/commands/args.hpp"

namespace kestrin::framework {
namespace {

using commands::bool_arg;
using commands::is_natural;
using commands::natural_arg;
using nlohmann::json;

struct KindName {
  MenuKind kind;
  const char* name;
};
constexpr std::array<KindName, 6> kind_names{{{MenuKind::menu, "Menu"},
                                              {MenuKind::submenu, "Submenu"},
                                              {MenuKind::item, "MenuItem"},
                                              {MenuKind::check, "Check"},
                                              {MenuKind::separator, "Separator"},
                                              {MenuKind::predefined, "Predefined"}}};

const char* kind_name(MenuKind kind) {
  for (const auto& k : kind_names)
    if (k.kind == kind) return k.name;
  return "MenuItem";
}

const PredefinedItem& entry_of(Predefined which) { return predefined_item(which); }

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

Result<std::string> string_arg(const json& args, const char* name) {
  if (!args.contains(name) || !args[name].is_string())
    return fail(std::string("invalid args: ") + name + " must be a string");
  std::string value = args[name].get<std::string>();
  if (has_nul(value)) return fail(std::string("invalid args: ") + name + " must not contain NUL");
  return value;
}

std::string unknown(std::uint64_t rid) { return "unknown menu resource id " + std::to_string(rid); }

Result<MenuNode*> node_arg(MenuTable& menus, const json& args, const char* name = "rid") {
  auto rid = natural_arg(args, name);
  if (!rid) return fail(rid.error());
  auto it = menus.nodes.find(*rid);
  if (it == menus.nodes.end()) return fail(unknown(*rid));
  return &it->second;
}

bool is_container(MenuKind kind) { return kind == MenuKind::menu || kind == MenuKind::submenu; }

Result<MenuNode*> container_arg(MenuTable& menus, const json& args) {
  auto node = node_arg(menus, args);
  if (!node) return node;
  if (!is_container((*node)->kind))
    return fail("menu resource " + std::to_string((*node)->rid) + " is not a menu or submenu");
  return node;
}

std::size_t depth_of(const MenuTable& menus, std::uint64_t rid) {
  std::size_t depth = 0;
  for (const MenuNode* node = find_node(menus, rid); node && node->parent; node = find_node(menus, node->parent))
    ++depth;
  return depth;
}

// How deep the tree under a node goes (0 for an item).
std::size_t height_of(const MenuTable& menus, std::uint64_t rid) {
  const MenuNode* node = find_node(menus, rid);
  std::size_t height = 0;
  if (!node) return 0;
  for (std::uint64_t child : node->children) height = std::max(height, 1 + height_of(menus, child));
  return height;
}

void notify(MenuTable& menus, std::uint64_t rid) {
  if (menus.changed) menus.changed(root_of(menus, rid));
}

json describe(const MenuTable& menus, const MenuNode& node) {
  json out{{"rid", node.rid}, {"id", node.id}, {"kind", kind_name(node.kind)}, {"text", node.text},
           {"enabled", node.enabled}};
  if (node.kind == MenuKind::check) out["checked"] = node.checked;
  if (!node.accelerator.empty()) out["accelerator"] = node.accelerator;
  if (node.kind == MenuKind::predefined) out["predefined"] = entry_of(node.predefined).name;
  if (node.icon) out["icon"] = true;
  if (is_container(node.kind)) {
    json items = json::array();
    for (std::uint64_t child : node.children)
      if (const MenuNode* c = find_node(menus, child)) items.push_back(describe(menus, *c));
    out["items"] = std::move(items);
  }
  return out;
}

Result<std::optional<Image>> icon_arg(const ResourceTable& resources, const json& value) {
  if (value.is_null()) return std::optional<Image>{};
  if (!is_natural(value)) return fail("invalid args: icon must be an image resource id or null");
  const Image* image = find_image(resources, value.get<std::uint64_t>());
  if (!image) return fail("unknown image resource id " + std::to_string(value.get<std::uint64_t>()));
  return std::optional<Image>{*image};
}

Result<MenuKind> kind_of(const json& d) {
  if (d.contains("kind")) {
    if (!d["kind"].is_string()) return fail("invalid args: kind must be a string");
    std::string name = d["kind"].get<std::string>();
    for (const auto& k : kind_names)
      if (name == k.name) return k.kind;
    return fail("invalid args: unknown kind " + json(name).dump());
  }
  if (d.contains("items")) return MenuKind::submenu;
  if (d.contains("predefined")) return MenuKind::predefined;
  if (d.contains("checked")) return MenuKind::check;
  return MenuKind::item;
}

class TreeBuilder {
 public:
  TreeBuilder(MenuTables tables, const std::string& owner) : t_(tables), owner_(owner) {}
  // Undoes everything made so far unless kept.
  ~TreeBuilder() {
    if (kept_) return;
    for (std::uint64_t rid : made_) t_.menus.nodes.erase(rid);
    for (std::uint64_t rid : adopted_)
      if (auto it = t_.menus.nodes.find(rid); it != t_.menus.nodes.end()) it->second.parent = 0;
  }
  void keep() { kept_ = true; }

  // A node from a description; its children are attached to it, it is attached to nothing.
  Result<std::uint64_t> make(const json& d, std::size_t depth, bool top) {
    if (!d.is_object()) return fail("invalid args: a menu item must be an object or an item's rid");
    if (depth > max_menu_depth) return fail("menus nest at most " + std::to_string(max_menu_depth) + " deep");
    auto kind = kind_of(d);
    if (!kind) return fail(kind.error());
    if (*kind == MenuKind::menu && !top) return fail("invalid args: a Menu cannot be an item; use a Submenu");
    MenuNode node;
    node.kind = *kind;
    node.owner = owner_;
    if (d.contains("id")) {
      auto id = string_arg(d, "id");
      if (!id) return fail(id.error());
      node.id = *id;
    }
    if (*kind == MenuKind::predefined) {
      auto name = string_arg(d, "predefined");
      if (!name) return fail(name.error());
      const auto& entries = predefined_items();
      auto found = std::find_if(entries.begin(), entries.end(),
                                [&](const PredefinedItem& e) { return *name == e.name; });
      if (found == entries.end()) return fail("invalid args: unknown predefined item " + json(*name).dump());
      node.predefined = found->which;
      node.text = found->text;
      node.accelerator = found->accelerator;
    }
    if (d.contains("text")) {
      auto text = string_arg(d, "text");
      if (!text) return fail(text.error());
      node.text = *text;
    }
    if (d.contains("accelerator") && !d["accelerator"].is_null()) {
      auto accelerator = string_arg(d, "accelerator");
      if (!accelerator) return fail(accelerator.error());
      auto parsed = check_accelerator(*accelerator);
      if (!parsed) return fail(parsed.error());
      node.accelerator = *accelerator;
    }
    if (d.contains("enabled")) {
      auto enabled = bool_arg(d, "enabled");
      if (!enabled) return fail(enabled.error());
      node.enabled = *enabled;
    }
    if (d.contains("checked")) {
      auto checked = bool_arg(d, "checked");
      if (!checked) return fail(checked.error());
      if (*kind != MenuKind::check) return fail("invalid args: only a Check item has checked");
      node.checked = *checked;
    }
    if (d.contains("icon")) {
      auto icon = icon_arg(t_.resources, d["icon"]);
      if (!icon) return fail(icon.error());
      node.icon = std::move(icon).value();
    }
    std::vector<std::uint64_t> children;
    if (d.contains("items")) {
      if (!is_container(*kind)) return fail("invalid args: only a Menu or Submenu has items");
      auto made = make_list(d["items"], depth + 1, 0);
      if (!made) return fail(made.error());
      children = std::move(made).value();
    }
    node.rid = t_.resources.next_id++;
    if (node.id.empty()) node.id = std::to_string(node.rid);
    node.children = children;
    for (std::uint64_t child : children) t_.menus.nodes.at(child).parent = node.rid;
    std::uint64_t rid = node.rid;
    t_.menus.nodes.emplace(rid, std::move(node));
    made_.push_back(rid);
    return rid;
  }

  // Items for a menu at `depth` that holds `present` items already: new ones from descriptions,
  // or items in no menu named by rid.
  Result<std::vector<std::uint64_t>> make_list(const json& list, std::size_t depth, std::size_t present,
                                               std::uint64_t into = 0) {
    if (!list.is_array()) return fail("invalid args: items must be an array");
    if (present + list.size() > max_menu_items)
      return fail("a menu holds at most " + std::to_string(max_menu_items) + " items");
    std::vector<std::uint64_t> out;
    for (const json& entry : list) {
      if (is_natural(entry)) {
        auto existing = adopt_existing(entry.get<std::uint64_t>(), depth, into, out);
        if (!existing) return fail(existing.error());
        out.push_back(*existing);
        adopted_.push_back(*existing);
        continue;
      }
      auto made = make(entry, depth, false);
      if (!made) return fail(made.error());
      out.push_back(*made);
    }
    return out;
  }

 private:
  Result<std::uint64_t> adopt_existing(std::uint64_t rid, std::size_t depth, std::uint64_t into,
                                       const std::vector<std::uint64_t>& taken) {
    const MenuNode* node = find_node(t_.menus, rid);
    if (!node) return fail(unknown(rid));
    if (node->kind == MenuKind::menu) return fail("menu resource " + std::to_string(rid) + " is a Menu, not an item");
    if (node->parent || std::count(taken.begin(), taken.end(), rid))
      return fail("menu item " + std::to_string(rid) + " is in a menu already");
    // A submenu inside itself would make the tree a loop.
    if (into && root_of(t_.menus, into) == rid) return fail("menu item " + std::to_string(rid) + " cannot go inside itself");
    if (depth + height_of(t_.menus, rid) > max_menu_depth)
      return fail("menus nest at most " + std::to_string(max_menu_depth) + " deep");
    return rid;
  }

  MenuTables t_;
  const std::string& owner_;
  std::vector<std::uint64_t> made_, adopted_;
  bool kept_ = false;
};

Result<json> add_items(MenuTables t, const json& args, const std::string& owner, std::optional<std::size_t> position) {
  auto menu = container_arg(t.menus, args);
  if (!menu) return fail(menu.error());
  std::uint64_t rid = (*menu)->rid;
  if (!args.contains("items")) return fail("invalid args: items must be an array");
  std::size_t present = (*menu)->children.size();
  if (position && *position > present)
    return fail("position " + std::to_string(*position) + " is past the end of the menu (" + std::to_string(present) +
                " items)");
  TreeBuilder builder(t, owner);
  // A single description or rid is taken as a list of one.
  json list = args["items"].is_array() ? args["items"] : json::array({args["items"]});
  auto made = builder.make_list(list, depth_of(t.menus, rid) + 1, present, rid);
  if (!made) return fail(made.error());
  builder.keep();
  MenuNode& target = t.menus.nodes.at(rid);
  for (std::uint64_t child : *made) t.menus.nodes.at(child).parent = rid;
  auto at = target.children.begin() + std::ptrdiff_t(position.value_or(present));
  target.children.insert(at, made->begin(), made->end());
  notify(t.menus, rid);
  return json(nullptr);
}

void detach(MenuTable& menus, MenuNode& node) {
  if (!node.parent) return;
  if (MenuNode* parent = const_cast<MenuNode*>(find_node(menus, node.parent))) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), node.rid), c.end());
  }
  node.parent = 0;
}

const MenuNode* find_by_id(const MenuTable& menus, const MenuNode& in, const std::string& id) {
  for (std::uint64_t child : in.children) {
    const MenuNode* c = find_node(menus, child);
    if (!c) continue;
    if (c->id == id) return c;
    if (const MenuNode* deeper = find_by_id(menus, *c, id)) return deeper;
  }
  return nullptr;
}

Result<json> set_field(MenuTable& menus, const json& args, const char* name) {
  auto node = node_arg(menus, args);
  if (!node) return fail(node.error());
  MenuNode& n = **node;
  std::string field = name;
  if (field == "text") {
    auto text = string_arg(args, "text");
    if (!text) return fail(text.error());
    n.text = *text;
  } else if (field == "enabled") {
    auto enabled = bool_arg(args, "enabled");
    if (!enabled) return fail(enabled.error());
    n.enabled = *enabled;
  } else if (field == "checked") {
    auto checked = bool_arg(args, "checked");
    if (!checked) return fail(checked.error());
    if (n.kind != MenuKind::check) return fail("menu item " + std::to_string(n.rid) + " is not a Check item");
    n.checked = *checked;
  } else if (field == "accelerator") {
    if (!args.contains("accelerator") || args["accelerator"].is_null()) {
      n.accelerator.clear();
    } else {
      auto text = string_arg(args, "accelerator");
      if (!text) return fail(text.error());
      auto parsed = check_accelerator(*text);
      if (!parsed) return fail(parsed.error());
      n.accelerator = *text;
    }
  }
  notify(menus, n.rid);
  return json(nullptr);
}

}  // namespace

std::string predefined_text(Predefined which) { return entry_of(which).text; }

const std::vector<PredefinedItem>& predefined_items() {
  static const std::vector<PredefinedItem> items{
      {Predefined::separator, "Separator", "", "", {}},
      {Predefined::undo, "Undo", "Undo", "Ctrl+Z", {}},
      {Predefined::redo, "Redo", "Redo", "Ctrl+Shift+Z", {}},
      {Predefined::cut, "Cut", "Cut", "Ctrl+X", {}},
      {Predefined::copy, "Copy", "Copy", "Ctrl+C", {}},
      {Predefined::paste, "Paste", "Paste", "Ctrl+V", {}},
      {Predefined::select_all, "SelectAll", "Select All", "Ctrl+A", {}},
      {Predefined::close_window, "CloseWindow", "Close Window", "Ctrl+W", {}},
      {Predefined::minimize, "Minimize", "Minimize", "Ctrl+M", {}},
      {Predefined::maximize, "Maximize", "Maximize", "", {}},
      {Predefined::fullscreen, "Fullscreen", "Full Screen", "F11", {}},
      {Predefined::hide, "Hide", "Hide", "Ctrl+H", {}},
      {Predefined::quit, "Quit", "Quit", "Ctrl+Q", {}},
      {Predefined::about, "About", "About", "", {}},
      {Predefined::reload, "Reload", "Reload", "Ctrl+R", {"F5"}},
      // Ctrl++ is Ctrl+Shift+= on most layouts.
      {Predefined::zoom_in, "ZoomIn", "Zoom In", "Ctrl+=", {"Ctrl++", "Ctrl+NumpadAdd"}},
      {Predefined::zoom_out, "ZoomOut", "Zoom Out", "Ctrl+-", {"Ctrl+NumpadSubtract"}},
      {Predefined::actual_size, "ActualSize", "Actual Size", "Ctrl+0", {"Ctrl+Numpad0"}},
  };
  return items;
}

const PredefinedItem& predefined_item(Predefined which) {
  for (const auto& e : predefined_items())
    if (e.which == which) return e;
  return predefined_items().front();
}

const MenuNode* find_node(const MenuTable& menus, std::uint64_t rid) {
  auto it = menus.nodes.find(rid);
  return it == menus.nodes.end() ? nullptr : &it->second;
}

std::uint64_t root_of(const MenuTable& menus, std::uint64_t rid) {
  const MenuNode* node = find_node(menus, rid);
  while (node && node->parent) {
    rid = node->parent;
    node = find_node(menus, rid);
  }
  return rid;
}

bool close_node(MenuTable& menus, std::uint64_t rid) {
  auto it = menus.nodes.find(rid);
  if (it == menus.nodes.end()) return false;
  std::uint64_t parent = it->second.parent;
  std::uint64_t root = root_of(menus, rid);
  detach(menus, it->second);
  std::vector<std::uint64_t> pending{rid};
  while (!pending.empty()) {
    std::uint64_t next = pending.back();
    pending.pop_back();
    auto found = menus.nodes.find(next);
    if (found == menus.nodes.end()) continue;
    pending.insert(pending.end(), found->second.children.begin(), found->second.children.end());
    menus.nodes.erase(found);
  }
  if (menus.changed) {
    if (parent) menus.changed(root);
    else menus.changed(rid);  // gone: whoever shows it lets go
  }
  return true;
}

Result<std::uint64_t> menu_rid_arg(const MenuTable& menus, const json& args, bool top_only) {
  auto node = node_arg(const_cast<MenuTable&>(menus), args);
  if (!node) return fail(node.error());
  if (top_only && (*node)->kind != MenuKind::menu)
    return fail("menu resource " + std::to_string((*node)->rid) + " is not a Menu");
  if (!is_container((*node)->kind))
    return fail("menu resource " + std::to_string((*node)->rid) + " is not a menu or submenu");
  return (*node)->rid;
}

Result<PopupRequest> popup_request(const MenuTable& menus, const json& args) {
  auto rid = menu_rid_arg(menus, args);
  if (!rid) return fail(rid.error());
  PopupRequest out;
  out.rid = *rid;
  if (args.contains("window") && !args["window"].is_null()) {
    auto window = string_arg(args, "window");
    if (!window) return fail(window.error());
    out.window = *window;
  }
  if (args.contains("at") && !args["at"].is_null()) {
    const json& at = args["at"];
    if (!at.is_object() || !at.contains("x") || !at.contains("y") || !at["x"].is_number() || !at["y"].is_number())
      return fail("invalid args: at must be {x, y} with numbers");
    double x = at["x"].get<double>(), y = at["y"].get<double>();
    if (x < 0 || y < 0 || x > 1e6 || y > 1e6) return fail("invalid args: at must lie within the window");
    out.at = std::pair{x, y};
  }
  return out;
}

Result<MenuBarRequest> menu_bar_request(const MenuTable& menus, const json& args) {
  MenuBarRequest out;
  if (!args.is_object() || !args.contains("rid")) return fail("invalid args: rid must be a menu's rid or null");
  if (!args["rid"].is_null()) {
    auto rid = menu_rid_arg(menus, args, true);
    if (!rid) return fail(rid.error());
    out.rid = *rid;
  }
  if (args.contains("window") && !args["window"].is_null()) {
    auto window = string_arg(args, "window");
    if (!window) return fail(window.error());
    out.window = *window;
  }
  return out;
}

std::uint64_t create_default_menu(MenuTables t, const std::string& owner, const std::string& product_name) {
  auto predefined = [](const char* name) { return json{{"predefined", name}}; };
  json description{
      {"kind", "Menu"},
      {"items",
       json::array({
           {{"text", product_name},
            {"items", {predefined("About"), predefined("Separator"), predefined("Hide"), predefined("Separator"),
                       predefined("Quit")}}},
           {{"text", "File"}, {"items", {predefined("CloseWindow")}}},
           {{"text", "Edit"},
            {"items", {predefined("Undo"), predefined("Redo"), predefined("Separator"), predefined("Cut"),
                       predefined("Copy"), predefined("Paste"), predefined("SelectAll")}}},
           {{"text", "View"},
            {"items", {predefined("Reload"), predefined("Fullscreen"), predefined("Separator"), predefined("ZoomIn"),
                       predefined("ZoomOut"), predefined("ActualSize")}}},
           {{"text", "Window"},
            {"items", {predefined("Minimize"), predefined("Maximize"), predefined("Separator"),
                       predefined("CloseWindow")}}},
           {{"text", "Help"}, {"items", json::array()}},
       })}};
  TreeBuilder builder(t, owner);
  auto made = builder.make(description, 0, true);
  builder.keep();
  if (!made) return 0;
  // Alt and the underlined letter open a menu or pick an item, as in the platform's own menus.
  static const std::map<std::string, std::string> access_keys{
      {"About", "A"},       {"Hide", "H"},        {"Quit", "Q"},          {"File", "F"},
      {"Close Window", "C"}, {"Edit", "E"},       {"Undo", "U"},          {"Redo", "R"},
      {"Cut", "t"},         {"Copy", "C"},        {"Paste", "P"},         {"Select All", "A"},
      {"View", "V"},        {"Reload", "R"},      {"Full Screen", "F"},   {"Zoom In", "I"},
      {"Zoom Out", "O"},    {"Actual Size", "A"}, {"Window", "W"},        {"Minimize", "n"},
      {"Maximize", "M"},    {"Help", "H"}};
  std::vector<std::uint64_t> pending{*made};
  while (!pending.empty()) {
    MenuNode& node = t.menus.nodes.at(pending.back());
    pending.pop_back();
    pending.insert(pending.end(), node.children.begin(), node.children.end());
    auto key = access_keys.find(node.text);
    if (key == access_keys.end()) continue;
    if (std::size_t at = node.text.find(key->second); at != std::string::npos) node.access_key = at;
  }
  return *made;
}

Result<json> menu_command(MenuTables t, std::string_view command, const json& args, const std::string& owner) {
  if (!args.is_object()) return fail("invalid args: expected an object");
  if (command == "new") {
    json description = args;
    if (!description.contains("kind")) description["kind"] = "Menu";
    TreeBuilder builder(t, owner);
    auto made = builder.make(description, 0, true);
    if (!made) return fail(made.error());
    builder.keep();
    return json{{"rid", *made}, {"id", t.menus.nodes.at(*made).id}};
  }
  if (command == "append") return add_items(t, args, owner, std::nullopt);
  if (command == "prepend") return add_items(t, args, owner, 0);
  if (command == "insert") {
    auto position = natural_arg(args, "position");
    if (!position) return fail(position.error());
    return add_items(t, args, owner, *position);
  }
  if (command == "remove") {
    auto menu = container_arg(t.menus, args);
    if (!menu) return fail(menu.error());
    auto item = node_arg(t.menus, args, "item");
    if (!item) return fail(item.error());
    if ((*item)->parent != (*menu)->rid)
      return fail("menu item " + std::to_string((*item)->rid) + " is not in menu " + std::to_string((*menu)->rid));
    std::uint64_t rid = (*menu)->rid;
    detach(t.menus, **item);
    notify(t.menus, rid);
    return json(nullptr);
  }
  if (command == "remove_at") {
    auto menu = container_arg(t.menus, args);
    if (!menu) return fail(menu.error());
    auto position = natural_arg(args, "position");
    if (!position) return fail(position.error());
    if (*position >= (*menu)->children.size()) return json(nullptr);
    std::uint64_t rid = (*menu)->rid;
    MenuNode& item = t.menus.nodes.at((*menu)->children[*position]);
    json removed = describe(t.menus, item);
    detach(t.menus, item);
    notify(t.menus, rid);
    return removed;
  }
  if (command == "items") {
    auto menu = container_arg(t.menus, args);
    if (!menu) return fail(menu.error());
    return describe(t.menus, **menu)["items"];
  }
  if (command == "get") {
    auto menu = container_arg(t.menus, args);
    if (!menu) return fail(menu.error());
    auto id = string_arg(args, "id");
    if (!id) return fail(id.error());
    const MenuNode* found = find_by_id(t.menus, **menu, *id);
    return found ? describe(t.menus, *found) : json(nullptr);
  }
  if (command == "text" || command == "is_enabled" || command == "is_checked") {
    auto node = node_arg(t.menus, args);
    if (!node) return fail(node.error());
    const MenuNode& n = **node;
    if (command == "text") return json(n.text);
    if (command == "is_enabled") return json(n.enabled);
    if (n.kind != MenuKind::check) return fail("menu item " + std::to_string(n.rid) + " is not a Check item");
    return json(n.checked);
  }
  if (command == "set_text") return set_field(t.menus, args, "text");
  if (command == "set_enabled") return set_field(t.menus, args, "enabled");
  if (command == "set_checked") return set_field(t.menus, args, "checked");
  if (command == "set_accelerator") return set_field(t.menus, args, "accelerator");
  if (command == "set_icon") {
    auto node = node_arg(t.menus, args);
    if (!node) return fail(node.error());
    if (!args.contains("icon")) return fail("invalid args: icon must be an image resource id or null");
    auto icon = icon_arg(t.resources, args["icon"]);
    if (!icon) return fail(icon.error());
    (*node)->icon = std::move(icon).value();
    notify(t.menus, (*node)->rid);
    return json(nullptr);
  }
  return fail("unknown menu command " + std::string(command));
}

std::optional<Activation> activate(MenuTable& menus, std::uint64_t rid) {
  auto it = menus.nodes.find(rid);
  if (it == menus.nodes.end()) return std::nullopt;
  MenuNode& node = it->second;
  if (!node.enabled || is_container(node.kind) || node.kind == MenuKind::separator) return std::nullopt;
  if (node.kind == MenuKind::predefined) {
    if (node.predefined == Predefined::separator) return std::nullopt;
    return Activation{node.owner, nullptr, node.predefined};
  }
  json payload{{"id", node.id}, {"rid", node.rid}};
  if (node.kind == MenuKind::check) {
    node.checked = !node.checked;
    payload["checked"] = node.checked;
    notify(menus, rid);
  }
  return Activation{node.owner, std::move(payload), std::nullopt};
}

}  // namespace kestrin::framework
