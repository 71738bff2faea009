// Accelerator texts as hotkeys, and hotkeys as the X keysyms and modifier masks that grab them.
#include <gtest/gtest.h>

#include "framework/backends/headless/headless_menus.hpp"

#include <set>
#include <string>

#include "framework/api/global_shortcut.hpp"
#include "framework/core/menus/accelerator.hpp"
#include "framework/backends/linux/x11/x11_key_translation.hpp"

// X headers last: their macros (None, Bool, Status) clash with names in the headers above.
#include <X11/X.h>
#include <X11/keysym.h>

namespace fw = kestrin::framework;
namespace x11 = kestrin::framework::x11;

namespace {

const fw::headless::Conventions linux_keys;  // Control is the primary modifier

constexpr std::uint32_t shift = fw::modifier_shift, control = fw::modifier_control,
                        alt = fw::modifier_alt, super = fw::modifier_super;

struct Accepted {
  const char* text;
  std::uint32_t modifiers;
  const char* code;
  unsigned long keysym;  // what the X side grabs for the code
};

const Accepted accepted[] = {
    {"Control+Shift+Space", control | shift, "Space", XK_space},
    {"ctrl+SHIFT+space", control | shift, "Space", XK_space},
    {" Control + Shift + Space ", control | shift, "Space", XK_space},
    {"CmdOrCtrl+K", control, "KeyK", XK_k},
    {"CommandOrControl+Shift+z", control | shift, "KeyZ", XK_z},
    {"Control+KeyA", control, "KeyA", XK_a},
    {"Alt+F4", alt, "F4", XK_F4},
    {"Option+F24", alt, "F24", XK_F24},
    {"Shift+f1", shift, "F1", XK_F1},
    {"Super+Up", super, "ArrowUp", XK_Up},
    {"Command+Down", super, "ArrowDown", XK_Down},
    {"Cmd+Left", super, "ArrowLeft", XK_Left},
    {"Meta+ArrowRight", super, "ArrowRight", XK_Right},
    {"Shift+Shift+A", shift, "KeyA", XK_a},
    {"Control+0", control, "Digit0", XK_0},
    {"Control+Digit9", control, "Digit9", XK_9},
    {"Space", 0, "Space", XK_space},
    {"Control+Enter", control, "Enter", XK_Return},
    {"Control+Return", control, "Enter", XK_Return},
    {"Control+Tab", control, "Tab", XK_Tab},
    {"Control+Escape", control, "Escape", XK_Escape},
    {"Control+Esc", control, "Escape", XK_Escape},
    {"Control+Backspace", control, "Backspace", XK_BackSpace},
    {"Control+Delete", control, "Delete", XK_Delete},
    {"Control+Insert", control, "Insert", XK_Insert},
    {"Control+Home", control, "Home", XK_Home},
    {"Control+End", control, "End", XK_End},
    {"Control+PageUp", control, "PageUp", XK_Prior},
    {"Control+PageDown", control, "PageDown", XK_Next},
    {"Control+-", control, "Minus", XK_minus},
    {"Control+Minus", control, "Minus", XK_minus},
    {"Control+=", control, "Equal", XK_equal},
    {"Control+[", control, "BracketLeft", XK_bracketleft},
    {"Control+]", control, "BracketRight", XK_bracketright},
    {"Control+\\", control, "Backslash", XK_backslash},
    {"Control+;", control, "Semicolon", XK_semicolon},
    {"Control+'", control, "Quote", XK_apostrophe},
    {"Control+Quote", control, "Quote", XK_apostrophe},
    {"Control+,", control, "Comma", XK_comma},
    {"Control+.", control, "Period", XK_period},
    {"Control+/", control, "Slash", XK_slash},
    {"Control+`", control, "Backquote", XK_grave},
    {"Control+Backquote", control, "Backquote", XK_grave},
};

TEST(ParseAccelerator, AcceptedTextsGiveTheirHotkeyAndAGrabbableKey) {
  for (const Accepted& row : accepted) {
    SCOPED_TRACE(row.text);
    auto hotkey = fw::parse_accelerator(row.text, linux_keys);
    ASSERT_TRUE(hotkey.ok()) << hotkey.error();
    EXPECT_EQ(hotkey->modifiers, row.modifiers);
    EXPECT_EQ(hotkey->code, row.code);
    EXPECT_EQ(x11::keysym_for_code(hotkey->code), row.keysym);
  }
}

struct Refused {
  const char* text;
  const char* message;
};

const Refused refused[] = {
    {"", "invalid accelerator \"\": it is empty"},
    {"   ", "invalid accelerator \"   \": it is empty"},
    {"Control+Shift", "invalid accelerator \"Control+Shift\": no key, only modifiers"},
    {"Control++Space", "invalid accelerator \"Control++Space\": empty part (a \"+\" too many?)"},
    {"Control+Space+", "invalid accelerator \"Control+Space+\": empty part (a \"+\" too many?)"},
    {"Control+Foo", "invalid accelerator \"Control+Foo\": unknown key Foo"},
    {"Hyper+A", "invalid accelerator \"Hyper+A\": unknown key Hyper"},
    {"A+B", "invalid accelerator \"A+B\": two keys, A and B"},
    {"Space+Control",
     "invalid accelerator \"Space+Control\": modifier Control after the key Space; the key comes "
     "last"},
    {"F0", "invalid accelerator \"F0\": unknown key F0"},
    {"F01", "invalid accelerator \"F01\": unknown key F01"},
    {"F25", "invalid accelerator \"F25\": unknown key F25"},
    {"F99999999999", "invalid accelerator \"F99999999999\": unknown key F99999999999"},
    {"Control+KeyAB", "invalid accelerator \"Control+KeyAB\": unknown key KeyAB"},
    {"Control+Digit10", "invalid accelerator \"Control+Digit10\": unknown key Digit10"},
};

TEST(ParseAccelerator, RefusedTextsNameTheFault) {
  for (const Refused& row : refused) {
    SCOPED_TRACE(row.text);
    auto hotkey = fw::parse_accelerator(row.text, linux_keys);
    ASSERT_FALSE(hotkey.ok());
    EXPECT_EQ(hotkey.error(), row.message);
  }
}

TEST(HotkeyId, SameHotkeySameIdAndDistinctHotkeysDistinctIds) {
  EXPECT_EQ(fw::parse_accelerator("Control+Shift+Space", linux_keys)->id(),
            fw::parse_accelerator("shift+ctrl+space", linux_keys)->id());

  // Every modifier set with every key the parser offers: the handler tells them apart by id.
  std::set<std::string> codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes.insert(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) codes.insert(std::string("Digit") + c);
  for (int n = 1; n <= 24; ++n) codes.insert("F" + std::to_string(n));
  for (const Accepted& row : accepted) codes.insert(row.code);
  std::set<std::uint32_t> ids;
  for (const std::string& code : codes) {
    for (std::uint32_t modifiers = 0; modifiers < 16; ++modifiers) {
      ids.insert(fw::Hotkey{modifiers, code}.id());
    }
  }
  EXPECT_EQ(ids.size(), codes.size() * 16);
}

}  // namespace
