// The standard menu as the one description both the menu bar and create_default use, the
// predefined items' table, and accelerator texts read once for menus and global shortcuts.
#include <gtest/gtest.h>

#include "framework/backends/headless/headless_menus.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/core/menus/accelerator.hpp"
#include "framework/api/global_shortcut.hpp"
#include "framework/core/menus/menu_model.hpp"

namespace kestrin::framework {
namespace {

const headless::Conventions linux_keys;  // Control is the primary modifier

struct StandardItem {
  const char* text;         // with "_" before its access key
  const char* predefined;   // "": a menu title
  const char* accelerator;  // as shown
};

// Menu titles first, then their items in order; separators are written "-".
const std::vector<std::pair<StandardItem, std::vector<StandardItem>>> standard_menu{
    {{"Kestrin", "", ""},
     {{"_About", "About", ""}, {"-", "Separator", ""}, {"_Hide", "Hide", "Ctrl+H"}, {"-", "Separator", ""},
      {"_Quit", "Quit", "Ctrl+Q"}}},
    {{"_File", "", ""}, {{"_Close Window", "CloseWindow", "Ctrl+W"}}},
    {{"_Edit", "", ""},
     {{"_Undo", "Undo", "Ctrl+Z"}, {"_Redo", "Redo", "Ctrl+Shift+Z"}, {"-", "Separator", ""}, {"Cu_t", "Cut", "Ctrl+X"},
      {"_Copy", "Copy", "Ctrl+C"}, {"_Paste", "Paste", "Ctrl+V"}, {"Select _All", "SelectAll", "Ctrl+A"}}},
    {{"_View", "", ""},
     {{"_Reload", "Reload", "Ctrl+R"}, {"_Full Screen", "Fullscreen", "F11"}, {"-", "Separator", ""},
      {"Zoom _In", "ZoomIn", "Ctrl+="}, {"Zoom _Out", "ZoomOut", "Ctrl+-"}, {"_Actual Size", "ActualSize", "Ctrl+0"}}},
    {{"_Window", "", ""},
     {{"Mi_nimize", "Minimize", "Ctrl+M"}, {"_Maximize", "Maximize", ""}, {"-", "Separator", ""},
      {"_Close Window", "CloseWindow", "Ctrl+W"}}},
    {{"_Help", "", ""}, {}},
};

// The node's text with its access key marked as the table writes it.
std::string marked(const MenuNode& node) {
  if (node.kind == MenuKind::predefined && node.predefined == Predefined::separator) return "-";
  std::string out = node.text;
  if (node.access_key) out.insert(*node.access_key, "_");
  return out;
}

TEST(StandardMenu, HoldsTheMenusItemsKeysAndAccessKeysOfTheMenuBar) {
  ResourceTable resources;
  MenuTable menus;
  std::uint64_t rid = create_default_menu({menus, resources}, "main", "Kestrin");
  const MenuNode* top = find_node(menus, rid);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->kind, MenuKind::menu);
  ASSERT_EQ(top->children.size(), standard_menu.size());
  for (std::size_t m = 0; m < standard_menu.size(); ++m) {
    const auto& [title, items] = standard_menu[m];
    const MenuNode& menu = menus.nodes.at(top->children[m]);
    SCOPED_TRACE(title.text);
    EXPECT_EQ(marked(menu), title.text);
    EXPECT_EQ(menu.kind, MenuKind::submenu);
    ASSERT_EQ(menu.children.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const MenuNode& item = menus.nodes.at(menu.children[i]);
      SCOPED_TRACE(items[i].text);
      EXPECT_EQ(marked(item), items[i].text);
      ASSERT_EQ(item.kind, MenuKind::predefined);
      EXPECT_EQ(predefined_item(item.predefined).name, std::string(items[i].predefined));
      EXPECT_EQ(item.accelerator, items[i].accelerator);
      EXPECT_EQ(item.owner, "main");
    }
  }
}

TEST(StandardMenu, NoTwoItemsShareAKeyAndNoMenuTwoAccessKeys) {
  ResourceTable resources;
  MenuTable menus;
  const MenuNode& top = menus.nodes.at(create_default_menu({menus, resources}, "main", "Kestrin"));
  // A key bound twice in the one bar would work only one of its items.
  std::map<std::pair<std::uint32_t, std::string>, std::string> keys;
  std::set<char> titles;
  for (std::uint64_t m : top.children) {
    const MenuNode& menu = menus.nodes.at(m);
    if (menu.access_key) {
      EXPECT_TRUE(titles.insert(char(std::tolower(menu.text[*menu.access_key]))).second) << menu.text;
    }
    std::map<char, std::string> letters;
    for (std::uint64_t i : menu.children) {
      const MenuNode& item = menus.nodes.at(i);
      if (item.access_key) {
        auto [at, fresh] = letters.emplace(char(std::tolower(item.text[*item.access_key])), item.text);
        EXPECT_TRUE(fresh) << item.text << " and " << at->second << " in " << menu.text;
      }
      if (item.kind != MenuKind::predefined) continue;
      std::vector<std::string> texts;
      if (!item.accelerator.empty()) texts.push_back(item.accelerator);
      for (const char* more : predefined_item(item.predefined).more_accelerators) texts.emplace_back(more);
      for (const std::string& text : texts) {
        auto read = read_accelerator(text, linux_keys);
        ASSERT_TRUE(read.ok()) << read.error();
        auto [at, fresh] = keys.emplace(std::pair{read->modifiers, read->key}, item.text);
        // The same item appears in two menus (Close Window): one binding per window is enough.
        EXPECT_TRUE(fresh || at->second == item.text) << text << " on " << item.text << " and " << at->second;
      }
    }
  }
}

TEST(PredefinedItems, EachKindHasOneEntryWithItsOwnNameAndKeysThatRead) {
  std::set<std::string> names;
  std::set<Predefined> kinds;
  for (const PredefinedItem& item : predefined_items()) {
    SCOPED_TRACE(item.name);
    EXPECT_TRUE(names.insert(item.name).second);
    EXPECT_TRUE(kinds.insert(item.which).second);
    EXPECT_EQ(&predefined_item(item.which), &item);
    EXPECT_EQ(predefined_text(item.which), item.text);
    if (*item.accelerator) {
      EXPECT_TRUE(read_accelerator(item.accelerator, linux_keys).ok());
    }
    for (const char* more : item.more_accelerators) EXPECT_TRUE(read_accelerator(more, linux_keys).ok()) << more;
  }
  EXPECT_EQ(kinds.size(), std::size_t(Predefined::actual_size) + 1);
  // A page may make every one of them by name, text and accelerator coming with it.
  ResourceTable resources;
  MenuTable menus;
  for (const PredefinedItem& item : predefined_items()) {
    auto made = menu_command({menus, resources}, "new", {{"items", {{{"predefined", item.name}}}}}, "main");
    ASSERT_TRUE(made.ok()) << made.error();
    auto items = menu_command({menus, resources}, "items", {{"rid", (*made)["rid"]}}, "main");
    EXPECT_EQ((*items)[0]["predefined"], item.name);
    EXPECT_EQ((*items)[0]["text"], item.text);
  }
}

// One reading for both uses: the menu binds `key`, a global shortcut grabs `code`, which a key
// named by what it types does not have.
struct Reading {
  const char* text;
  std::uint32_t modifiers;
  const char* code;  // "": no shortcut
  const char* key;
};
const Reading readings[] = {
    {"CmdOrCtrl+S", modifier_control, "KeyS", "s"},
    {"Ctrl+Shift+K", modifier_control | modifier_shift, "KeyK", "k"},
    {" ctrl + SHIFT + space ", modifier_control | modifier_shift, "Space", "space"},
    {"Alt+F4", modifier_alt, "F4", "F4"},
    {"Super+Space", modifier_super, "Space", "space"},
    {"Shift+Shift+A", modifier_shift, "KeyA", "a"},
    {"PageDown", 0, "PageDown", "Page_Down"},
    {"Control+Return", modifier_control, "Enter", "Return"},
    {"Ctrl+'", modifier_control, "Quote", "apostrophe"},
    {"Ctrl+`", modifier_control, "Backquote", "grave"},
    {"Meta+ArrowUp", modifier_super, "ArrowUp", "Up"},
    {"Ctrl+KeyZ", modifier_control, "KeyZ", "z"},
    {"Ctrl+Digit9", modifier_control, "Digit9", "9"},
    {"F24", 0, "F24", "F24"},
    {"Ctrl+=", modifier_control, "Equal", "equal"},
    {"Ctrl++", modifier_control, "", "plus"},
    {"+", 0, "", "plus"},
    {"Ctrl+Plus", modifier_control, "", "plus"},
    {"Ctrl+NumpadAdd", modifier_control, "", "KP_Add"},
    {"Ctrl+Numpad0", modifier_control, "", "KP_0"},
};

// What the platform's primary modifier makes of each modifier name: only CmdOrCtrl and
// CommandOrControl follow it; Control and Command keep their own meaning everywhere.
TEST(Accelerators, ThePrimaryModifierIsThePlatformsConvention) {
  headless::Conventions mac_keys;
  mac_keys.primary = modifier_super;
  struct Row {
    const char* text;
    std::uint32_t on_linux, on_mac;
  };
  const Row rows[] = {
      {"CmdOrCtrl+S", modifier_control, modifier_super},
      {"commandorcontrol+S", modifier_control, modifier_super},
      {"CmdOrCtrl+Shift+S", modifier_control | modifier_shift, modifier_super | modifier_shift},
      {"Ctrl+S", modifier_control, modifier_control},
      {"Command+S", modifier_super, modifier_super},
      // Named twice, counted once, whichever it is.
      {"Ctrl+CmdOrCtrl+S", modifier_control, modifier_control | modifier_super},
      {"Cmd+CmdOrCtrl+S", modifier_control | modifier_super, modifier_super},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read_accelerator(row.text, linux_keys)->modifiers, row.on_linux);
    EXPECT_EQ(read_accelerator(row.text, mac_keys)->modifiers, row.on_mac);
    EXPECT_EQ(parse_accelerator(row.text, mac_keys)->modifiers, row.on_mac);
    EXPECT_TRUE(check_accelerator(row.text).ok());
  }
  // A text refused on one platform is refused on every one, with the same words.
  for (const char* bad : {"CmdOrCtrl", "CmdOrCtrl+", "S+CmdOrCtrl", "CmdOrCtrl+Nope"}) {
    EXPECT_EQ(read_accelerator(bad, mac_keys).error(), read_accelerator(bad, linux_keys).error()) << bad;
    EXPECT_EQ(check_accelerator(bad).error(), read_accelerator(bad, linux_keys).error()) << bad;
  }
  EXPECT_EQ(linux_keys.modifier_name(modifier_super), "Super");
  EXPECT_EQ(mac_keys.modifier_name(modifier_super), "Command");
}

TEST(Accelerators, OneReadingGivesTheMenuKeyAndTheShortcutKey) {
  for (const Reading& row : readings) {
    SCOPED_TRACE(row.text);
    auto read = read_accelerator(row.text, linux_keys);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->modifiers, row.modifiers);
    EXPECT_EQ(read->code, row.code);
    EXPECT_EQ(read->key, row.key);
    auto hotkey = parse_accelerator(row.text, linux_keys);
    if (*row.code) {
      ASSERT_TRUE(hotkey.ok()) << hotkey.error();
      EXPECT_EQ(hotkey->code, row.code);
      EXPECT_EQ(hotkey->modifiers, row.modifiers);
    } else {
      ASSERT_FALSE(hotkey.ok());
      EXPECT_TRUE(hotkey.error().starts_with("invalid accelerator \"" + std::string(row.text) + "\": unknown key "))
          << hotkey.error();
    }
  }
}

TEST(Accelerators, RefusedTextsAreRefusedAlikeByMenusAndShortcuts) {
  const std::pair<const char*, const char*> refused[] = {
      {"", "it is empty"},
      {"Ctrl+", "empty part (a \"+\" too many?)"},
      {"Ctrl++Space", "empty part (a \"+\" too many?)"},
      {"Ctrl+Shift", "no key, only modifiers"},
      {"Hyper+A", "unknown key Hyper"},
      {"Ctrl+AB", "unknown key AB"},
      {"F25", "unknown key F25"},
      {"F01", "unknown key F01"},
      {"A+Ctrl", "modifier Ctrl after the key A; the key comes last"},
      {"Ctrl+A+B", "two keys, A and B"},
  };
  ResourceTable resources;
  MenuTable menus;
  for (auto [text, what] : refused) {
    SCOPED_TRACE(text);
    std::string message = "invalid accelerator \"" + std::string(text) + "\": " + what;
    auto read = read_accelerator(text, linux_keys);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), message);
    auto hotkey = parse_accelerator(text, linux_keys);
    ASSERT_FALSE(hotkey.ok());
    EXPECT_EQ(hotkey.error(), message);
    auto item = menu_command({menus, resources}, "new", {{"items", {{{"text", "x"}, {"accelerator", text}}}}}, "main");
    ASSERT_FALSE(item.ok());
    EXPECT_EQ(item.error(), message);
  }
}

}  // namespace
}  // namespace kestrin::framework
