// The menus' logic every backend shares, run on the headless backend: what each predefined item
// does to its window, what choosing an item does (an event to the page that made it, or the
// predefined action), and the redraws the core queues for the platform, one per tree per turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/backends/headless/headless.hpp"
#include "framework/core/commands/group_registry.hpp"
#include "framework/core/menus/menu_actions.hpp"
#include "framework/core/menus/menu_state.hpp"

namespace kestrin::framework {
namespace {

using nlohmann::json;
using Log = std::vector<std::string>;

struct MenuApp {
  headless::ScopedApp scoped;
  const Service* group;
  MenuApp() : scoped(builder()), group(core::find_group(*scoped.app.state, "menu")) {
    auto address = url::parse("https://h.example/");
    for (const char* label : {"main", "quick"})
      EXPECT_TRUE(create_window(scoped.app, label, address.value(), WindowAttributes{}).ok());
    (void)backend().take_log();
  }
  static Builder builder() {
    Builder b;
    b.context.product_name = "Kestrin";
    return b;
  }
  headless::Headless& backend() { return headless::backend_of(scoped.app); }
  json run(const std::string& command, json args, const std::string& webview = "main") {
    CommandCall call;
    call.app = scoped.app;
    call.window_label = webview;
    call.webview_label = webview;
    call.args = std::move(args);
    auto answer = group->commands.at(command)(call);
    EXPECT_TRUE(answer.ok()) << command << ": " << (answer.ok() ? "" : answer.error());
    return answer.ok() ? *answer : json();
  }
  // The items of a new menu made by the page `owner`, by rid, in order.
  std::vector<std::uint64_t> items_of(json items, const std::string& owner = "main") {
    std::uint64_t menu = run("new", {{"items", std::move(items)}}, owner)["rid"];
    std::vector<std::uint64_t> rids;
    for (const auto& item : run("items", {{"rid", menu}}, owner)) rids.push_back(item["rid"]);
    return rids;
  }
};

TEST(MenuActions, EachPredefinedItemDoesItsOneThingToTheWindowItWasChosenIn) {
  struct Case {
    const char* name;
    Log log;  // after choosing it in "quick"
  };
  const std::vector<Case> cases{
      {"Separator", {}},
      {"Undo", {"edit quick undo"}},
      {"Redo", {"edit quick redo"}},
      {"Cut", {"edit quick cut"}},
      {"Copy", {"edit quick copy"}},
      {"Paste", {"edit quick paste"}},
      {"SelectAll", {"edit quick select_all"}},
      {"CloseWindow", {"close quick"}},
      {"Minimize", {"minimize quick"}},
      {"Maximize", {"toggle maximized quick"}},
      {"Fullscreen", {"toggle fullscreen quick"}},
      {"Hide", {"hide main", "hide quick"}},  // every window of the application
      {"Quit", {"quit"}},
      {"About", {"about quick"}},
      {"Reload", {"reload quick"}},
      {"ZoomIn", {"zoom quick in"}},
      {"ZoomOut", {"zoom quick out"}},
      {"ActualSize", {"zoom quick actual_size"}},
  };
  // Every predefined item has its row.
  ASSERT_EQ(cases.size(), predefined_items().size());
  MenuApp a;
  for (const Case& c : cases) {
    // Made by the main page, chosen in the quick panel: the action is the window's, not the maker's.
    std::uint64_t item = a.items_of({{{"predefined", c.name}}}).at(0);
    (void)a.backend().take_log();
    activate_item(a.scoped.app, MenuTree::pages, item, "quick");
    EXPECT_EQ(a.backend().take_log(), c.log) << c.name;
    // Chosen for a window that is gone (or never was): nothing at all.
    activate_item(a.scoped.app, MenuTree::pages, item, "gone");
    EXPECT_EQ(a.backend().take_log(), Log{}) << c.name;
  }
}

TEST(MenuActions, ChoosingAnItemTellsOnlyThePageThatMadeItOrDoesNothing) {
  MenuApp a;
  headless::listen(a.scoped.app, "main", menu_event);
  headless::listen(a.scoped.app, "quick", menu_event);
  auto items = a.items_of({{{"id", "save"}, {"text", "Save"}},
                           {{"id", "wrap"}, {"text", "Wrap"}, {"checked", false}},
                           {{"id", "off"}, {"text", "Off"}, {"enabled", false}},
                           {{"kind", "Separator"}},
                           {{"text", "More"}, {"items", {{{"id", "deep"}, {"text", "Deep"}}}}}},
                          "quick");
  (void)a.backend().take_log();
  auto event = [&](const json& payload) { return "event quick " + std::string(menu_event) + " " + payload.dump(); };
  struct Case {
    std::uint64_t rid;
    Log log;
  };
  const std::vector<Case> cases{
      // Chosen in the main window, heard by the quick page that made it.
      {items[0], {event({{"id", "save"}, {"rid", items[0]}})}},
      // A check item flips first: its tree's redraw is queued (once), then the page hears.
      {items[1], {"post", event({{"id", "wrap"}, {"rid", items[1]}, {"checked", true}})}},
      {items[1], {event({{"id", "wrap"}, {"rid", items[1]}, {"checked", false}})}},
      {items[2], {}},  // disabled
      {items[3], {}},  // a separator
      {items[4], {}},  // a submenu opens, it is not chosen
      {999999, {}},    // no such item
  };
  for (const Case& c : cases) {
    activate_item(a.scoped.app, MenuTree::pages, c.rid, "main");
    EXPECT_EQ(a.backend().take_log(), c.log) << c.rid;
  }
}

TEST(MenuActions, TheStandardMenuIsMadeOnceAndItsItemsActFromItsOwnTable) {
  MenuApp a;
  std::uint64_t root = standard_menu(a.scoped.app, "main");
  EXPECT_EQ(standard_menu(a.scoped.app, "quick"), root);
  const MenuTable& standard = menu_table(a.scoped.app, MenuTree::standard);
  ASSERT_NE(find_node(standard, root), nullptr);
  // No page reaches it: its ids name nothing among the pages' menus.
  EXPECT_EQ(find_node(menu_table(a.scoped.app, MenuTree::pages), root), nullptr);
  std::uint64_t quit = 0;
  for (const auto& [rid, node] : standard.nodes)
    if (node.kind == MenuKind::predefined && node.predefined == Predefined::quit) quit = rid;
  ASSERT_NE(quit, 0u);
  activate_item(a.scoped.app, MenuTree::pages, quit, "main");
  EXPECT_EQ(a.backend().take_log(), Log{});
  activate_item(a.scoped.app, MenuTree::standard, quit, "main");
  EXPECT_EQ(a.backend().take_log(), Log{"quit"});
}

TEST(MenuActions, ChangesAreRedrawnOncePerTreeOnTheNextTurn) {
  MenuApp a;
  auto one = a.items_of({{{"id", "a"}, {"text", "A"}}});
  std::uint64_t other = a.run("new", json::object())["rid"];
  std::uint64_t first = menu_state(a.scoped.app).pages.nodes.at(one[0]).parent;
  // The first command follows the table: nothing was drawn before it, so nothing is redrawn.
  EXPECT_EQ(a.backend().take_log(), Log{"follow menus"});

  struct Case {
    const char* what;
    std::vector<std::pair<const char*, json>> changes;  // made in one turn
    Log queued;                                         // at once
    Log drawn;                                          // once the loop turns
  };
  const std::vector<Case> cases{
      {"three changes of one tree",
       {{"set_text", {{"rid", one[0]}, {"text", "B"}}},
        {"set_enabled", {{"rid", one[0]}, {"enabled", false}}},
        {"append", {{"rid", first}, {"items", {{{"text", "C"}}}}}}},
       {"post"},
       {"redraw " + std::to_string(first)}},
      {"two trees",
       {{"set_text", {{"rid", one[0]}, {"text", "D"}}}, {"append", {{"rid", other}, {"items", {{{"text", "E"}}}}}}},
       {"post", "post"},
       {"redraw " + std::to_string(first), "redraw " + std::to_string(other)}},
  };
  for (const Case& c : cases) {
    for (const auto& [command, args] : c.changes) (void)a.run(command, args);
    EXPECT_EQ(a.backend().take_log(), c.queued) << c.what;
    a.backend().run_pending();
    EXPECT_EQ(a.backend().take_log(), c.drawn) << c.what;
  }
  // A tree closed (through the resources group) is redrawn too: the platform takes it away.
  CommandCall close;
  close.app = a.scoped.app;
  close.webview_label = "main";
  close.args = {{"rid", other}};
  ASSERT_TRUE(core::find_group(*a.scoped.app.state, "resources")->commands.at("close")(close).ok());
  EXPECT_EQ(a.backend().take_log(), Log{"post"});
  a.backend().run_pending();
  EXPECT_EQ(a.backend().take_log(), Log{"redraw " + std::to_string(other)});
  // Once drawn, the next change is queued anew.
  a.run("set_text", {{"rid", one[0]}, {"text", "F"}});
  EXPECT_EQ(a.backend().take_log(), Log{"post"});
  a.backend().run_pending();
  EXPECT_EQ(a.backend().take_log(), Log{"redraw " + std::to_string(first)});
}

}  // namespace
}  // namespace kestrin::framework
