#include "framework/backends/linux/x11/x11_key_translation.hpp"

#include <string>

// X headers last: their macros (None, Bool, Status) clash with names in the ones above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace kestrin::framework::x11 {
namespace {

std::uint64_t flags_from_mods(unsigned mods, const ModifierMasks& masks) {
  const unsigned m = mods & ~masks.fn;
  std::uint64_t flags = 0;
  if (m & ShiftMask) flags |= flag_shift;
  if (m & ControlMask) flags |= flag_control;
  if (m & masks.alt) flags |= flag_option;
  if (m & masks.super) flags |= flag_command;
  if (m & LockMask) flags |= flag_caps_lock;
  return flags;
}

std::optional<KeyEvent> report_if_changed(KeyTranslator& translator) {
  const std::uint64_t flags = current_flags(translator);
  if (flags == translator.reported) return std::nullopt;
  translator.reported = flags;
  return KeyEvent{event_flags_changed, flags};
}

}  // namespace

std::uint64_t current_flags(const KeyTranslator& translator) {
  std::uint64_t flags = flags_from_mods(translator.state, translator.masks);
  if (translator.fn_down) flags |= flag_function;
  return flags;
}

std::optional<KeyEvent> translate_key(KeyTranslator& translator, unsigned long keysym,
                                      bool pressed) {
  if (translator.fn_keysym != NoSymbol && keysym == translator.fn_keysym) {
    // A held Fn-role key repeats like any key, and xdotool sends releases twice: only real
    // changes of its state are flag changes.
    if (pressed == translator.fn_down) return std::nullopt;
    translator.fn_down = pressed;
    return report_if_changed(translator);
  }
  if (IsModifierKey(keysym)) return std::nullopt;
  // An auto-repeated press is a key down like the first one: the detector expects them.
  if (!pressed) return std::nullopt;
  return KeyEvent{event_key_down, current_flags(translator)};
}

std::optional<KeyEvent> translate_state(KeyTranslator& translator, unsigned mods) {
  translator.state = mods;
  return report_if_changed(translator);
}

std::optional<unsigned> grab_mask(std::uint32_t hotkey_modifiers, const ModifierMasks& masks) {
  unsigned mask = 0;
  if (hotkey_modifiers & modifier_shift) mask |= ShiftMask;
  if (hotkey_modifiers & modifier_control) mask |= ControlMask;
  if (hotkey_modifiers & modifier_alt) {
    if (masks.alt == 0) return std::nullopt;
    mask |= masks.alt;
  }
  if (hotkey_modifiers & modifier_super) {
    if (masks.super == 0) return std::nullopt;
    mask |= masks.super;
  }
  return mask;
}

std::array<unsigned, 4> lock_variants(unsigned mask, const ModifierMasks& masks) {
  return {mask, mask | LockMask, mask | masks.num_lock, mask | LockMask | masks.num_lock};
}

bool state_matches(unsigned event_state, unsigned mask, const ModifierMasks& masks) {
  constexpr unsigned key_modifiers =
      ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
  const unsigned ignored = LockMask | masks.num_lock;
  return (event_state & key_modifiers & ~ignored) == mask;
}

unsigned long keysym_for_code(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return XK_a + static_cast<unsigned long>(code[3] - 'A');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return XK_0 + static_cast<unsigned long>(code[5] - '0');
  }
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    const std::string digits(code.substr(1));
    if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 24) return XK_F1 + static_cast<unsigned long>(n - 1);
    }
    return NoSymbol;
  }
  struct Named {
    std::string_view code;
    unsigned long keysym;
  };
  static constexpr Named named[] = {
      {"Space", XK_space},
      {"Enter", XK_Return},
      {"Tab", XK_Tab},
      {"Escape", XK_Escape},
      {"Backspace", XK_BackSpace},
      {"Delete", XK_Delete},
      {"Insert", XK_Insert},
      {"Home", XK_Home},
      {"End", XK_End},
      {"PageUp", XK_Prior},
      {"PageDown", XK_Next},
      {"ArrowUp", XK_Up},
      {"ArrowDown", XK_Down},
      {"ArrowLeft", XK_Left},
      {"ArrowRight", XK_Right},
      {"Minus", XK_minus},
      {"Equal", XK_equal},
      {"BracketLeft", XK_bracketleft},
      {"BracketRight", XK_bracketright},
      {"Backslash", XK_backslash},
      {"Semicolon", XK_semicolon},
      {"Quote", XK_apostrophe},
      {"Comma", XK_comma},
      {"Period", XK_period},
      {"Slash", XK_slash},
      {"Backquote", XK_grave},
  };
  for (const Named& entry : named) {
    if (entry.code == code) return entry.keysym;
  }
  return NoSymbol;
}

}  // namespace kestrin::framework::x11
