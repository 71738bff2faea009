// X key input in the desktop's terms: raw key presses and XKB modifier states become key-down and
// flags-changed events; hotkeys become X grab masks and keysyms. Pure: it takes keysyms and
// modifier masks and needs no display, so it is tested without one.
// Threads: no shared state; a KeyTranslator belongs to whoever feeds it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "framework/api/global_shortcut.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::framework::x11 {

// Which real X modifiers carry Alt, Super and Num Lock: they vary with the keyboard map.
struct ModifierMasks {
  unsigned alt = 0;
  unsigned super = 0;
  unsigned num_lock = 0;
  // The modifiers that the Fn-role key itself sets when its keysym is bound to one (Super_R,
  // Hyper_L): left out of the flags, or every Fn press would look mixed with a modifier.
  unsigned fn = 0;
};

struct KeyTranslator {
  unsigned long fn_keysym = 0;
  ModifierMasks masks;
  unsigned state = 0;          // effective X modifiers, from the latest XKB state
  bool fn_down = false;        // the Fn-role key, which XKB knows nothing of
  std::uint64_t reported = 0;  // the flags last reported, so that only changes are
};

// The flag word for the translator's current state.
std::uint64_t current_flags(const KeyTranslator& translator);

// A raw key press (auto-repeated ones included) or release; `keysym` is the key's symbol at the
// base level. Modifier keys report nothing here: their effect arrives as an XKB state, after
// the key event.
std::optional<KeyEvent> translate_key(KeyTranslator& translator, unsigned long keysym,
                                      bool pressed);

// A new XKB modifier state (effective modifiers): a flags change when the reported flags change.
std::optional<KeyEvent> translate_state(KeyTranslator& translator, unsigned mods);

// --- global shortcuts ------------------------------------------------------------------------

// The X modifier mask for a hotkey's modifiers, or none when this keyboard has no modifier for
// one of them.
std::optional<unsigned> grab_mask(std::uint32_t hotkey_modifiers, const ModifierMasks& masks);

// The masks to grab for one shortcut: itself and with Caps Lock, Num Lock and both, so that
// the locks do not defeat it.
std::array<unsigned, 4> lock_variants(unsigned mask, const ModifierMasks& masks);

// Whether a key event's modifier state is exactly `mask`, the locks, pointer buttons and
// keyboard group aside.
bool state_matches(unsigned event_state, unsigned mask, const ModifierMasks& masks);

// The keysym of a hotkey's key code ("KeyA" -> XK_a), or 0 (NoSymbol) for an unknown code.
unsigned long keysym_for_code(std::string_view code);

}  // namespace kestrin::framework::x11
