// Accelerator texts ("CmdOrCtrl+Shift+S", "Alt+F4", "Ctrl++"), read once for every use: the
// global-shortcut service grabs the physical key, menus draw and bind the key by its name.
// Pure: no platform, no display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "framework/api/global_shortcut.hpp"

namespace kestrin::framework {

// The modifier bits are the hotkeys' (framework/api/global_shortcut.hpp).

struct Accelerator {
  std::uint32_t modifiers = 0;  // modifier_* bits
  // The physical key by its key code ("KeyA", "Space", "PageDown"); empty for a key that is
  // named by what it types ("plus") or that shortcuts do not offer (the keypad's).
  std::string code;
  // The key by the platform's key names, as menus bind it ("a", "space", "Page_Down", "plus").
  std::string key;
};

// The platform's conventions for accelerators, which its backend provides (Backend::conventions).
struct KeyConventions {
  virtual ~KeyConventions() = default;
  // What CmdOrCtrl and CommandOrControl stand for: modifier_control on Linux and Windows,
  // modifier_super (Command) on macOS.
  virtual std::uint32_t primary_modifier() const = 0;
  // The name a menu shows one modifier_* bit by ("Control", "Alt", "Shift", "Super" here).
  virtual std::string_view modifier_name(std::uint32_t modifier) const = 0;
};

// Modifiers first, the key last, joined by "+", case and spaces around parts ignored; "+" as the
// last part ("Ctrl++") is the plus key. Modifiers: Shift; Control, Ctrl; CmdOrCtrl,
// CommandOrControl (the platform's primary modifier); Alt, Option; Super, Command, Cmd, Meta. A
// modifier named twice counts once. Errors read `invalid accelerator "TEXT": what is wrong`.
Result<Accelerator> read_accelerator(std::string_view text, const KeyConventions& conventions);
// Whether the text reads as an accelerator, on any platform (the same texts do everywhere).
Result<void> check_accelerator(std::string_view text);

// "Control+Shift+Space", "CmdOrCtrl+K", "Alt+F4" -> hotkey, or an error naming the fault: the
// accelerator as read_accelerator reads it, of a key that has a key code.
Result<Hotkey> parse_accelerator(std::string_view text, const KeyConventions& conventions);

}  // namespace kestrin::framework
