// The menu and tray groups' portable part: argument checks, the shared resource table and the
// answers pages get, on tables of the test's own (no display, no bus).
#include <gtest/gtest.h>

#include <string>

#include "framework/backends/headless/headless.hpp"
#include "framework/core/commands/group_registry.hpp"
#include "framework/core/menus/menu_model.hpp"
#include "framework/core/menus/menu_state.hpp"
#include "framework/core/menus/tray_model.hpp"

namespace kestrin::framework {
namespace {

using nlohmann::json;

struct Tables {
  ResourceTable resources;
  MenuTable menus;
  TrayTable trays;
  std::vector<std::uint64_t> changed;

  Tables() { menus.changed = [this](std::uint64_t root) { changed.push_back(root); }; }
  Result<json> menu(std::string_view command, json args) {
    return menu_command({menus, resources}, command, args, "main");
  }
  Result<json> tray(std::string_view command, json args) {
    return tray_command({trays, menus, resources}, command, args, "main");
  }
  std::uint64_t new_menu(json args) {
    auto made = menu("new", std::move(args));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error());
    return made.ok() ? (*made)["rid"].get<std::uint64_t>() : 0;
  }
};

std::string error_of(const Result<json>& r) { return r.ok() ? "ok: " + r->dump() : r.error(); }

TEST(MenuCommands, NewMenuDescribesItsTreeAndHandsOutFreshIds) {
  Tables t;
  std::uint64_t image = add_resource(t.resources, Image{1, 1, {1, 2, 3, 4}});
  std::uint64_t rid = t.new_menu({{"items",
                                   {{{"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}},
                                    {{"kind", "Separator"}},
                                    {{"id", "wrap"}, {"text", "Wrap"}, {"checked", true}, {"icon", image}},
                                    {{"text", "More"}, {"items", {{{"id", "deep"}, {"text", "Deep"}, {"enabled", false}}}}},
                                    {{"predefined", "Quit"}}}}});
  EXPECT_GT(rid, image);
  auto items = t.menu("items", {{"rid", rid}});
  ASSERT_TRUE(items.ok()) << items.error();
  ASSERT_EQ(items->size(), 5u);
  EXPECT_EQ((*items)[0]["text"], "Open");
  EXPECT_EQ((*items)[0]["accelerator"], "CmdOrCtrl+O");
  EXPECT_EQ((*items)[1]["kind"], "Separator");
  EXPECT_EQ((*items)[2]["kind"], "Check");
  EXPECT_EQ((*items)[2]["checked"], true);
  EXPECT_EQ((*items)[2]["icon"], true);
  EXPECT_EQ((*items)[3]["kind"], "Submenu");
  EXPECT_EQ((*items)[3]["items"][0]["enabled"], false);
  EXPECT_EQ((*items)[4]["predefined"], "Quit");
  EXPECT_EQ((*items)[4]["text"], "Quit");
  EXPECT_EQ((*items)[4]["accelerator"], "Ctrl+Q");

  auto deep = t.menu("get", {{"rid", rid}, {"id", "deep"}});
  ASSERT_TRUE(deep.ok());
  EXPECT_EQ((*deep)["text"], "Deep");
  EXPECT_EQ(t.menu("get", {{"rid", rid}, {"id", "absent"}})->is_null(), true);
  // Every rid differs from the image's and from each other's.
  std::set<std::uint64_t> rids{image, rid};
  for (const auto& item : *items) rids.insert(item["rid"].get<std::uint64_t>());
  EXPECT_EQ(rids.size(), 7u);
}

TEST(MenuCommands, BadArgumentsAreRefusedAndLeaveNothingBehind) {
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  Tables t;
  std::uint64_t rid = t.new_menu({{"items", {{{"id", "a"}, {"text", "A"}}}}});
  std::uint64_t item = t.menu("items", {{"rid", rid}})->at(0)["rid"];
  std::uint64_t check = t.new_menu({{"kind", "Check"}, {"text", "C"}});
  std::string r = std::to_string(rid), i = std::to_string(item);
  const std::vector<Case> cases{
      {"new", {{"kind", "Window"}}, "invalid args: unknown kind \"Window\""},
      {"new", {{"kind", 3}}, "invalid args: kind must be a string"},
      {"new", {{"items", {{{"text", 5}}}}}, "invalid args: text must be a string"},
      {"new", {{"items", {{{"text", std::string("a\0b", 3)}}}}}, "invalid args: text must not contain NUL"},
      {"new", {{"items", {{{"text", "x"}, {"enabled", "yes"}}}}}, "invalid args: enabled must be a boolean"},
      {"new", {{"items", {{{"text", "x"}, {"kind", "MenuItem"}, {"checked", true}}}}},
       "invalid args: only a Check item has checked"},
      {"new", {{"items", {{{"predefined", "Explode"}}}}}, "invalid args: unknown predefined item \"Explode\""},
      {"new", {{"items", {{{"text", "x"}, {"accelerator", "Ctrl+Nope"}}}}}, "invalid accelerator \"Ctrl+Nope\": unknown key Nope"},
      {"new", {{"items", {{{"kind", "Menu"}}}}}, "invalid args: a Menu cannot be an item; use a Submenu"},
      {"new", {{"items", {{{"text", "x"}, {"icon", 999}}}}}, "unknown image resource id 999"},
      {"new", {{"items", {{{"text", "x"}, {"icon", "a.png"}}}}},
       "invalid args: icon must be an image resource id or null"},
      {"new", {{"items", "Open"}}, "invalid args: items must be an array"},
      {"new", {{"items", {42}}}, "unknown menu resource id 42"},
      {"new", {{"items", {rid}}}, "menu resource " + r + " is a Menu, not an item"},
      {"new", {{"items", {item}}}, "menu item " + i + " is in a menu already"},
      {"append", {{"rid", "1"}, {"items", json::array()}}, "invalid args: rid must be a non-negative integer"},
      {"append", {{"rid", -1}, {"items", json::array()}}, "invalid args: rid must be a non-negative integer"},
      {"append", {{"rid", 424242}, {"items", json::array()}}, "unknown menu resource id 424242"},
      {"append", {{"rid", item}, {"items", json::array()}}, "menu resource " + i + " is not a menu or submenu"},
      {"insert", {{"rid", rid}, {"items", json::array()}, {"position", 5}},
       "position 5 is past the end of the menu (1 items)"},
      {"insert", {{"rid", rid}, {"items", json::array()}}, "invalid args: position must be a non-negative integer"},
      {"remove", {{"rid", rid}, {"item", check}}, "menu item " + std::to_string(check) + " is not in menu " + r},
      {"is_checked", {{"rid", item}}, "menu item " + i + " is not a Check item"},
      {"set_checked", {{"rid", item}, {"checked", true}}, "menu item " + i + " is not a Check item"},
      {"set_text", {{"rid", item}}, "invalid args: text must be a string"},
      {"set_accelerator", {{"rid", item}, {"accelerator", "Shift+A+B"}},
       "invalid accelerator \"Shift+A+B\": two keys, A and B"},
      {"get", {{"rid", rid}}, "invalid args: id must be a string"},
      {"items", json::array(), "invalid args: expected an object"},
  };
  for (const auto& c : cases) {
    std::size_t before = t.menus.nodes.size();
    auto result = t.menu(c.command, c.args);
    EXPECT_EQ(error_of(result), c.error) << c.command << " " << c.args.dump();
    EXPECT_EQ(t.menus.nodes.size(), before) << c.command << " " << c.args.dump();
  }
  // A failed list leaves its earlier, valid entries unmade and adopted items free.
  std::uint64_t free_item = t.new_menu({{"kind", "MenuItem"}, {"text", "free"}});
  std::size_t before = t.menus.nodes.size();
  EXPECT_FALSE(t.menu("append", {{"rid", rid}, {"items", {{{"text", "ok"}}, free_item, {{"kind", 1}}}}}).ok());
  EXPECT_EQ(t.menus.nodes.size(), before);
  EXPECT_EQ(find_node(t.menus, free_item)->parent, 0u);
  EXPECT_EQ(t.menu("items", {{"rid", rid}})->size(), 1u);
}

TEST(MenuCommands, EditingItemsChangesTheTreeAndTellsItsRoot) {
  Tables t;
  std::uint64_t rid = t.new_menu({{"items", {{{"id", "a"}, {"text", "A"}}, {{"id", "b"}, {"text", "B"}}}}});
  std::uint64_t sub = t.new_menu({{"kind", "Submenu"}, {"text", "Sub"}});
  std::uint64_t c = t.new_menu({{"kind", "Check"}, {"id", "c"}, {"text", "C"}});
  t.changed.clear();
  ASSERT_TRUE(t.menu("append", {{"rid", sub}, {"items", {c}}}).ok());
  ASSERT_TRUE(t.menu("insert", {{"rid", rid}, {"items", {sub}}, {"position", 1}}).ok());
  ASSERT_TRUE(t.menu("prepend", {{"rid", rid}, {"items", {{"text", "First"}}}}).ok());
  auto ids = [&] {
    std::vector<std::string> out;
    json items = *t.menu("items", {{"rid", rid}});
    for (const auto& item : items) out.push_back(item["text"]);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"First", "A", "Sub", "B"}));
  EXPECT_EQ(t.changed, (std::vector<std::uint64_t>{sub, rid, rid}));

  ASSERT_TRUE(t.menu("set_text", {{"rid", c}, {"text", "Checked"}}).ok());
  ASSERT_TRUE(t.menu("set_checked", {{"rid", c}, {"checked", true}}).ok());
  ASSERT_TRUE(t.menu("set_enabled", {{"rid", c}, {"enabled", false}}).ok());
  EXPECT_EQ(t.changed.back(), rid);  // c sits two levels down; the bar showing rid must redraw
  EXPECT_EQ(*t.menu("text", {{"rid", c}}), "Checked");
  EXPECT_EQ(*t.menu("is_checked", {{"rid", c}}), true);
  EXPECT_EQ(*t.menu("is_enabled", {{"rid", c}}), false);
  ASSERT_TRUE(t.menu("set_accelerator", {{"rid", c}, {"accelerator", "Alt+F4"}}).ok());
  EXPECT_EQ((*t.menu("get", {{"rid", rid}, {"id", "c"}}))["accelerator"], "Alt+F4");
  ASSERT_TRUE(t.menu("set_accelerator", {{"rid", c}, {"accelerator", nullptr}}).ok());
  EXPECT_FALSE((*t.menu("get", {{"rid", rid}, {"id", "c"}})).contains("accelerator"));

  // A submenu cannot go inside its own tree.
  EXPECT_FALSE(t.menu("append", {{"rid", sub}, {"items", {sub}}}).ok());
  ASSERT_TRUE(t.menu("remove", {{"rid", rid}, {"item", sub}}).ok());
  EXPECT_EQ(error_of(t.menu("append", {{"rid", sub}, {"items", {sub}}})),
            "menu item " + std::to_string(sub) + " cannot go inside itself");

  auto removed = t.menu("remove_at", {{"rid", rid}, {"position", 0}});
  EXPECT_EQ((*removed)["text"], "First");
  EXPECT_TRUE(t.menu("remove_at", {{"rid", rid}, {"position", 99}})->is_null());
  EXPECT_EQ(ids(), (std::vector<std::string>{"A", "B"}));
  // Removed items stay resources, free to go elsewhere.
  EXPECT_TRUE(t.menu("append", {{"rid", sub}, {"items", {(*removed)["rid"]}}}).ok());
}

TEST(MenuCommands, ClosingFreesTheSubtreeAndStaleIdsStayStale) {
  Tables t;
  std::uint64_t rid = t.new_menu({{"items", {{{"text", "Sub"}, {"items", {{{"text", "Leaf"}}}}}}}});
  auto items = *t.menu("items", {{"rid", rid}});
  std::uint64_t sub = items[0]["rid"], leaf = items[0]["items"][0]["rid"];
  t.changed.clear();
  ASSERT_TRUE(close_node(t.menus, sub));
  EXPECT_EQ(t.changed, std::vector<std::uint64_t>{rid});
  EXPECT_TRUE(t.menu("items", {{"rid", rid}})->empty());
  EXPECT_EQ(error_of(t.menu("text", {{"rid", leaf}})), "unknown menu resource id " + std::to_string(leaf));
  ASSERT_TRUE(close_node(t.menus, rid));
  EXPECT_EQ(t.changed.back(), rid);  // a root that is gone: whoever shows it lets go
  EXPECT_EQ(find_node(t.menus, rid), nullptr);
  EXPECT_FALSE(close_node(t.menus, rid));
  // New resources never take an old id.
  EXPECT_GT(t.new_menu(json::object()), leaf);
}

TEST(MenuCommands, TheApplicationsTablesShareIdsAndResourcesCloseClosesMenusAndTrays) {
  MenuState state;
  std::uint64_t image = add_resource(state.resources, Image{1, 1, {0, 0, 0, 0}});
  auto menu = menu_command(state.page_tables(), "new", json::object(), "main");
  ASSERT_TRUE(menu.ok());
  std::uint64_t menu_rid = (*menu)["rid"];
  auto tray = tray_command(state.tray_tables(), "new", {{"menu", menu_rid}}, "main");
  ASSERT_TRUE(tray.ok()) << tray.error();
  std::uint64_t tray_rid = (*tray)["rid"];
  EXPECT_EQ(menu_rid, image + 1);
  EXPECT_EQ(tray_rid, image + 2);
  EXPECT_TRUE(close_resource(state.resources, menu_rid).ok());
  EXPECT_EQ(find_node(state.pages, menu_rid), nullptr);
  EXPECT_TRUE(close_resource(state.resources, tray_rid).ok());
  EXPECT_EQ(find_tray(state.trays, tray_rid), nullptr);
  EXPECT_EQ(close_resource(state.resources, tray_rid).error(), "unknown resource id " + std::to_string(tray_rid));
  // Another application's tables are its own: its ids start afresh and its resources close
  // nothing of this one's.
  MenuState other;
  auto again = menu_command(other.page_tables(), "new", json::object(), "main");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ((*again)["rid"], 1u);
  EXPECT_EQ(close_resource(other.resources, menu_rid).error(), "unknown resource id " + std::to_string(menu_rid));
  EXPECT_NE(find_node(other.pages, 1), nullptr);
  EXPECT_NE(find_image(state.resources, image), nullptr);
}

TEST(MenuCommands, HugeAndDeepListsAreRefusedWhole) {
  Tables t;
  json many = json::array();
  for (std::size_t n = 0; n <= max_menu_items; ++n) many.push_back({{"text", "x"}});
  EXPECT_EQ(error_of(t.menu("new", {{"items", many}})), "a menu holds at most 1000 items");
  many.erase(many.begin());
  std::uint64_t rid = t.new_menu({{"items", many}});
  EXPECT_EQ(error_of(t.menu("append", {{"rid", rid}, {"items", {{{"text", "one more"}}}}})),
            "a menu holds at most 1000 items");
  json deep{{"text", "leaf"}};
  for (std::size_t n = 0; n <= max_menu_depth; ++n) deep = {{"text", "level"}, {"items", {deep}}};
  EXPECT_EQ(error_of(t.menu("new", {{"items", {deep}}})), "menus nest at most 16 deep");
  EXPECT_EQ(t.menus.nodes.size(), 1001u);
}

TEST(MenuCommands, ActivationFlipsChecksAndNamesTheItem) {
  Tables t;
  std::uint64_t rid = t.new_menu({{"items",
                                   {{{"id", "save"}, {"text", "Save"}},
                                    {{"id", "wrap"}, {"text", "Wrap"}, {"checked", false}},
                                    {{"id", "off"}, {"text", "Off"}, {"enabled", false}},
                                    {{"predefined", "Copy"}},
                                    {{"kind", "Separator"}}}}});
  auto items = *t.menu("items", {{"rid", rid}});
  auto save = activate(t.menus, items[0]["rid"]);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->owner, "main");
  EXPECT_EQ(save->payload, (json{{"id", "save"}, {"rid", items[0]["rid"]}}));
  auto wrap = activate(t.menus, items[1]["rid"]);
  EXPECT_EQ(wrap->payload["checked"], true);
  EXPECT_EQ(activate(t.menus, items[1]["rid"])->payload["checked"], false);
  EXPECT_FALSE(activate(t.menus, items[2]["rid"]));
  EXPECT_EQ(activate(t.menus, items[3]["rid"])->predefined, Predefined::copy);
  EXPECT_FALSE(activate(t.menus, items[4]["rid"]));
  EXPECT_FALSE(activate(t.menus, rid));
  EXPECT_FALSE(activate(t.menus, 999999));
}

TEST(MenuCommands, PopupAndMenuBarRequestsAreChecked) {
  Tables t;
  std::uint64_t rid = t.new_menu(json::object());
  std::uint64_t item = t.new_menu({{"kind", "MenuItem"}, {"text", "x"}});
  auto at = popup_request(t.menus, {{"rid", rid}, {"at", {{"x", 10}, {"y", 20.5}}}});
  ASSERT_TRUE(at.ok());
  EXPECT_EQ(at->at, (std::pair{10.0, 20.5}));
  EXPECT_FALSE(popup_request(t.menus, {{"rid", rid}}).value().at);
  EXPECT_EQ(popup_request(t.menus, {{"rid", rid}, {"at", {{"x", -1}, {"y", 0}}}}).error(),
            "invalid args: at must lie within the window");
  EXPECT_EQ(popup_request(t.menus, {{"rid", rid}, {"at", {10, 20}}}).error(), "invalid args: at must be {x, y} with numbers");
  EXPECT_EQ(popup_request(t.menus, {{"rid", item}}).error(),
            "menu resource " + std::to_string(item) + " is not a menu or submenu");
  EXPECT_FALSE(menu_bar_request(t.menus, {{"rid", rid}}).value().window);
  // Bars show a whole tree: a submenu, which may sit inside another menu, is refused.
  std::uint64_t sub = t.new_menu({{"kind", "Submenu"}, {"text", "s"}});
  EXPECT_TRUE(popup_request(t.menus, {{"rid", sub}}).ok());
  EXPECT_EQ(menu_bar_request(t.menus, {{"rid", sub}}).error(), "menu resource " + std::to_string(sub) + " is not a Menu");
  EXPECT_EQ(error_of(t.tray("new", {{"menu", sub}})), "menu resource " + std::to_string(sub) + " is not a Menu");
  EXPECT_FALSE(menu_bar_request(t.menus, {{"rid", nullptr}}).value().rid);
  EXPECT_EQ(menu_bar_request(t.menus, json::object()).error(), "invalid args: rid must be a menu's rid or null");
  EXPECT_EQ(menu_bar_request(t.menus, {{"rid", rid}, {"window", 3}}).error(), "invalid args: window must be a string");
}

// The menu group as the core finds it for an application, drawing on the headless backend.
struct HeadlessGroup {
  headless::ScopedApp scoped;
  const Service* group;
  explicit HeadlessGroup(const char* name) : scoped(product_builder()), group(core::find_group(*scoped.app.state, name)) {
    auto address = url::parse("https://h.example/");
    for (const char* label : {"main", "quick"})
      EXPECT_TRUE(create_window(scoped.app, label, address.value(), WindowAttributes{}).ok());
    (void)backend().take_log();
  }
  static Builder product_builder() {
    Builder builder;
    builder.context.product_name = "Kestrin";
    return builder;
  }
  headless::Headless& backend() { return headless::backend_of(scoped.app); }
  MenuState& state() { return menu_state(scoped.app); }
  CommandResult run(const std::string& command, json args, const std::string& webview = "view") {
    CommandCall call;
    call.app = scoped.app;
    call.window_label = "main";
    call.webview_label = webview;
    call.args = std::move(args);
    return group->commands.at(command)(call);
  }
};

TEST(MenuCommands, TheGroupHandsPopupsAndMenuBarsToThePlatform) {
  HeadlessGroup g("menu");
  ASSERT_NE(g.group, nullptr);
  auto made = g.run("create_default", json::object());
  ASSERT_TRUE(made.ok()) << made.error();
  const std::uint64_t rid = (*made)["rid"];
  const MenuNode* menu = find_node(g.state().pages, rid);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ((*made)["id"], menu->id);
  EXPECT_EQ(menu->owner, "view");
  EXPECT_EQ(find_node(g.state().pages, menu->children.at(0))->text, "Kestrin");
  const std::string r = std::to_string(rid);

  EXPECT_EQ(*g.run("popup", {{"rid", rid}}), json(nullptr));
  EXPECT_EQ(*g.run("popup", {{"rid", rid}, {"window", "quick"}, {"at", {{"x", 1.5}, {"y", 2}}}}), json(nullptr));
  EXPECT_EQ(error_of(g.run("popup", {{"rid", rid}, {"window", "gone"}})), "no window labelled gone");
  g.backend().failing.insert("popup");
  EXPECT_EQ(error_of(g.run("popup", {{"rid", rid}})), "window main is not shown");
  g.backend().failing.erase("popup");
  EXPECT_EQ(*g.run("set_as_window_menu", {{"rid", rid}}), json(nullptr));
  EXPECT_EQ(*g.run("set_as_window_menu", {{"rid", nullptr}, {"window", "quick"}}), json(nullptr));
  EXPECT_EQ(error_of(g.run("set_as_window_menu", {{"rid", rid}, {"window", "gone"}})), "no window labelled gone");
  // The application's menu takes no window, but a malformed one is still refused.
  EXPECT_EQ(*g.run("set_as_app_menu", {{"rid", rid}, {"window", "quick"}}), json(nullptr));
  EXPECT_EQ(error_of(g.run("set_as_app_menu", {{"rid", rid}, {"window", 1}})), "invalid args: window must be a string");
  EXPECT_EQ(*g.run("set_as_help_menu_for_nsapp", {{"rid", rid}}), json(nullptr));
  EXPECT_EQ(*g.run("set_as_windows_menu_for_nsapp", {{"rid", rid}}), json(nullptr));
  EXPECT_EQ(error_of(g.run("set_as_windows_menu_for_nsapp", {{"rid", 99999}})), "unknown menu resource id 99999");
  EXPECT_EQ(error_of(g.run("popup", {{"rid", "x"}})), "invalid args: rid must be a non-negative integer");
  // A refused request reaches the platform not at all: no popup for an item, no bar of a submenu.
  std::uint64_t item = (*g.run("new", {{"kind", "MenuItem"}, {"text", "x"}}))["rid"];
  std::uint64_t sub = (*g.run("new", {{"kind", "Submenu"}, {"text", "s"}}))["rid"];
  EXPECT_FALSE(g.run("popup", {{"rid", item}}).ok());
  EXPECT_FALSE(g.run("set_as_window_menu", {{"rid", sub}}).ok());

  const std::vector<std::string> expected{"follow menus",
                                          "popup " + r + " main",
                                          "popup " + r + " quick at 1.5 2",
                                          "window menu main " + r,
                                          "window menu quick none",
                                          "app menu " + r,
                                          "help menu " + r,
                                          "windows menu " + r};
  EXPECT_EQ(g.backend().take_log(), expected);

  // Every command of the model is in the group, for the calling view.
  EXPECT_EQ(find_node(g.state().pages, item)->owner, "view");
  for (const char* name : {"append", "prepend", "insert", "remove", "remove_at", "items", "get", "text", "set_text",
                           "is_enabled", "set_enabled", "is_checked", "set_checked", "set_accelerator", "set_icon"})
    EXPECT_TRUE(g.group->commands.count(name)) << name;
}

TEST(MenuCommands, ResourcesOfTheGroupsCloseThroughTheResourcesGroup) {
  HeadlessGroup g("menu");
  const Service* resources = core::find_group(*g.scoped.app.state, "resources");
  const Service* tray = core::find_group(*g.scoped.app.state, "tray");
  ASSERT_NE(resources, nullptr);
  ASSERT_NE(tray, nullptr);
  std::uint64_t menu = (*g.run("new", json::object()))["rid"];
  CommandCall call;
  call.app = g.scoped.app;
  call.webview_label = "view";
  call.args = {{"menu", menu}};
  std::uint64_t icon = (*tray->commands.at("new")(call))["rid"];
  for (std::uint64_t rid : {menu, icon}) {
    call.args = {{"rid", rid}};
    EXPECT_TRUE(resources->commands.at("close")(call).ok()) << rid;
  }
  EXPECT_EQ(find_node(g.state().pages, menu), nullptr);
  EXPECT_EQ(find_tray(g.state().trays, icon), nullptr);
  // The closed menu's redraw is queued by the core, and drawn on the next turn.
  EXPECT_EQ(g.backend().take_log(),
            (std::vector<std::string>{"follow menus", "follow trays", "tray " + std::to_string(icon) + " shown",
                                      "post", "tray " + std::to_string(icon) + " gone"}));
  g.backend().run_pending();
  EXPECT_EQ(g.backend().take_log(), (std::vector<std::string>{"redraw " + std::to_string(menu)}));
}

TEST(TrayCommands, IconsAreMadeFoundChangedAndRemovedById) {
  Tables t;
  std::uint64_t image = add_resource(t.resources, Image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}});
  std::uint64_t menu = t.new_menu(json::object());
  std::vector<std::uint64_t> changes;
  t.trays.changed = [&](std::uint64_t rid) { changes.push_back(rid); };
  auto made = t.tray("new", {{"id", "status"}, {"icon", image}, {"tooltip", "Tip"}, {"title", "Title"},
                             {"menu", menu}, {"showMenuOnLeftClick", false}});
  ASSERT_TRUE(made.ok()) << made.error();
  std::uint64_t rid = (*made)["rid"];
  EXPECT_EQ((*made)["id"], "status");
  const TrayIcon* icon = find_tray(t.trays, rid);
  EXPECT_EQ(icon->icon->rgba.size(), 8u);
  EXPECT_EQ(icon->tooltip, "Tip");
  EXPECT_EQ(icon->menu, menu);
  EXPECT_FALSE(icon->menu_on_left_click);
  // The icon keeps its own copy of the pixels.
  ASSERT_TRUE(close_resource(t.resources, image).ok());
  EXPECT_EQ(find_tray(t.trays, rid)->icon->width, 2u);

  EXPECT_EQ(*t.tray("get_by_id", {{"id", "status"}}), rid);
  EXPECT_TRUE(t.tray("get_by_id", {{"id", "other"}})->is_null());
  ASSERT_TRUE(t.tray("set_title", {{"rid", rid}, {"title", nullptr}}).ok());
  ASSERT_TRUE(t.tray("set_tooltip", {{"rid", rid}, {"tooltip", "New tip"}}).ok());
  ASSERT_TRUE(t.tray("set_icon_with_as_template", {{"rid", rid}, {"icon", nullptr}, {"asTemplate", true}}).ok());
  ASSERT_TRUE(t.tray("set_visible", {{"rid", rid}, {"visible", false}}).ok());
  ASSERT_TRUE(t.tray("set_temp_dir_path", {{"rid", rid}, {"path", "/tmp/x"}}).ok());
  ASSERT_TRUE(t.tray("set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", true}}).ok());
  ASSERT_TRUE(t.tray("set_menu", {{"rid", rid}, {"menu", nullptr}}).ok());
  icon = find_tray(t.trays, rid);
  EXPECT_EQ(icon->title, "");
  EXPECT_EQ(icon->tooltip, "New tip");
  EXPECT_FALSE(icon->icon);
  EXPECT_TRUE(icon->icon_as_template);
  EXPECT_FALSE(icon->visible);
  EXPECT_EQ(icon->temp_dir, "/tmp/x");
  EXPECT_TRUE(icon->menu_on_left_click);
  EXPECT_EQ(icon->menu, 0u);
  EXPECT_EQ(changes.size(), 8u);

  ASSERT_TRUE(t.tray("set_menu", {{"rid", rid}, {"menu", menu}}).ok());
  drop_menu(t.trays, menu);
  EXPECT_EQ(find_tray(t.trays, rid)->menu, 0u);

  EXPECT_EQ(*t.tray("remove_by_id", {{"id", "status"}}), true);
  EXPECT_EQ(*t.tray("remove_by_id", {{"id", "status"}}), false);
  EXPECT_EQ(changes.back(), rid);
  EXPECT_EQ(error_of(t.tray("set_title", {{"rid", rid}, {"title", "x"}})),
            "unknown tray icon resource id " + std::to_string(rid));
  // A made id is unique and a freed one can be used again.
  json unnamed = *t.tray("new", json::object());
  EXPECT_EQ(unnamed["id"], "tray-" + unnamed["rid"].dump());
  EXPECT_TRUE(t.tray("new", {{"id", "status"}}).ok());
}

TEST(TrayCommands, BadArgumentsAreRefusedAndChangeNothing) {
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  Tables t;
  std::uint64_t item = t.new_menu({{"kind", "MenuItem"}, {"text", "x"}});
  std::uint64_t rid = (*t.tray("new", {{"id", "a"}, {"title", "Kept"}}))["rid"];
  const std::vector<Case> cases{
      {"new", {{"id", "a"}}, "a tray icon with id \"a\" exists already"},
      {"new", {{"id", ""}}, "invalid args: id must be a non-empty text without NUL"},
      {"new", {{"id", 7}}, "invalid args: id must be a string"},
      {"new", {{"icon", 12345}}, "unknown image resource id 12345"},
      {"new", {{"menu", item}}, "menu resource " + std::to_string(item) + " is not a Menu"},
      {"new", {{"menu", 99999}}, "unknown menu resource id 99999"},
      {"new", {{"tooltip", 3}}, "invalid args: tooltip must be a string or null"},
      {"new", {{"showMenuOnLeftClick", "no"}}, "invalid args: showMenuOnLeftClick must be a boolean"},
      {"set_title", {{"rid", rid}, {"title", {"x"}}}, "invalid args: title must be a string or null"},
      {"set_title", {{"rid", rid}}, "invalid args: missing title"},
      {"set_title", {{"rid", "a"}, {"title", "x"}}, "invalid args: rid must be a non-negative integer"},
      {"set_visible", {{"rid", rid}, {"visible", 1}}, "invalid args: visible must be a boolean"},
      {"set_icon_with_as_template", {{"rid", rid}, {"icon", nullptr}, {"asTemplate", "yes"}},
       "invalid args: iconAsTemplate must be a boolean"},
      {"set_menu", {{"rid", item}, {"menu", nullptr}}, "unknown tray icon resource id " + std::to_string(item)},
      {"get_by_id", json::object(), "invalid args: id must be a string"},
      {"set_tooltip", json::array(), "invalid args: expected an object"},
  };
  for (const auto& c : cases) {
    std::size_t before = t.trays.icons.size();
    EXPECT_EQ(error_of(t.tray(c.command, c.args)), c.error) << c.command << " " << c.args.dump();
    EXPECT_EQ(t.trays.icons.size(), before);
  }
  EXPECT_EQ(find_tray(t.trays, rid)->title, "Kept");

  while (t.trays.icons.size() < max_tray_icons) ASSERT_TRUE(t.tray("new", json::object()).ok());
  EXPECT_EQ(error_of(t.tray("new", json::object())), "at most 64 tray icons can be shown at once");
  ASSERT_TRUE(t.tray("remove_by_id", {{"id", "a"}}).ok());
  EXPECT_TRUE(t.tray("new", json::object()).ok());
}

TEST(TrayCommands, TheGroupRunsEveryCommandForTheCallingViewOnceThePlatformFollows) {
  HeadlessGroup g("tray");
  ASSERT_NE(g.group, nullptr);
  EXPECT_EQ(g.group->name, "tray");
  const std::vector<std::string> names{"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                                       "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                                       "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"};
  std::vector<std::string> listed;
  for (const auto& [name, fn] : g.group->commands) listed.push_back(name);
  EXPECT_EQ(listed, names);

  auto made = g.run("new", {{"id", "status"}}, "quick");
  ASSERT_TRUE(made.ok()) << made.error();
  const std::uint64_t rid = (*made)["rid"];
  const std::string r = std::to_string(rid);
  EXPECT_EQ(find_tray(g.state().trays, rid)->owner, "quick");
  // Each command is its own: a malformed call gets that command's own complaint.
  for (const std::string& name : names)
    EXPECT_EQ(error_of(g.run(name, json::array())), "invalid args: expected an object") << name;
  EXPECT_EQ(g.backend().take_log(), (std::vector<std::string>{"follow trays", "tray " + r + " shown"}));

  // What the platform is told of: each change of the icon, a refused one not at all, its removal.
  std::uint64_t image = add_resource(g.state().resources, Image{1, 1, {1, 2, 3, 4}});
  CommandCall new_menu;
  new_menu.app = g.scoped.app;
  new_menu.args = json::object();
  std::uint64_t menu = (*core::find_group(*g.scoped.app.state, "menu")->commands.at("new")(new_menu))["rid"];
  (void)g.backend().take_log();
  EXPECT_TRUE(g.run("set_icon", {{"rid", rid}, {"icon", image}}).ok());
  EXPECT_TRUE(g.run("set_menu", {{"rid", rid}, {"menu", menu}}).ok());
  EXPECT_FALSE(g.run("set_menu", {{"rid", rid}, {"menu", 99999}}).ok());
  EXPECT_TRUE(g.run("set_title", {{"rid", rid}, {"title", "T"}}).ok());
  EXPECT_TRUE(g.run("set_visible", {{"rid", rid}, {"visible", false}}).ok());
  EXPECT_EQ(*g.run("remove_by_id", {{"id", "status"}}), json(true));
  EXPECT_EQ(*g.run("remove_by_id", {{"id", "status"}}), json(false));
  const std::vector<std::string> expected{"tray " + r + " shown", "tray " + r + " shown", "tray " + r + " shown",
                                          "tray " + r + " shown", "tray " + r + " gone"};
  EXPECT_EQ(g.backend().take_log(), expected);
}

TEST(TrayCommands, ClickAndScrollEventsCarryTheIconAndWhatHappened) {
  TrayIcon icon;
  icon.rid = 7;
  icon.id = "status";
  const std::pair<TrayButton, const char*> buttons[] = {
      {TrayButton::left, "Left"}, {TrayButton::middle, "Middle"}, {TrayButton::right, "Right"}};
  for (const auto& [button, name] : buttons)
    EXPECT_EQ(tray_click_event(icon, button, -3, 1080),
              (json{{"id", "status"}, {"rid", 7}, {"type", "Click"}, {"button", name}, {"x", -3}, {"y", 1080}}));
  EXPECT_EQ(tray_scroll_event(icon, -120, false),
            (json{{"id", "status"}, {"rid", 7}, {"type", "Scroll"}, {"delta", -120}, {"orientation", "Vertical"}}));
  EXPECT_EQ(tray_scroll_event(icon, 1, true)["orientation"], "Horizontal");
}

}  // namespace
}  // namespace kestrin::framework
