// Raw X key input and XKB modifier states in, the desktop's key events out.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/backends/linux/x11/x11_key_translation.hpp"

// X headers last: their macros (None, Bool, Status) clash with names in the headers above.
#include <X11/X.h>
#include <X11/keysym.h>

namespace fw = kestrin::framework;
namespace x11 = kestrin::framework::x11;

namespace {

// One input: a raw key press or release by keysym, or a new XKB modifier state.
struct Input {
  enum Kind { press, release, state } kind;
  unsigned long value;  // keysym, or modifiers for a state
};
Input down(unsigned long keysym) { return {Input::press, keysym}; }
Input up(unsigned long keysym) { return {Input::release, keysym}; }
Input mods(unsigned long state) { return {Input::state, state}; }

struct Out {
  std::uint32_t type;
  std::uint64_t flags;
  bool operator==(const Out&) const = default;
};
Out flags(std::uint64_t value) { return {fw::event_flags_changed, value}; }
Out key(std::uint64_t value) { return {fw::event_key_down, value}; }

std::ostream& operator<<(std::ostream& out, const Out& e) {
  return out << "{" << e.type << ", 0x" << std::hex << e.flags << std::dec << "}";
}

constexpr std::uint64_t F = fw::flag_function, S = fw::flag_shift, C = fw::flag_control,
                        O = fw::flag_option, Cmd = fw::flag_command, Caps = fw::flag_caps_lock;

// The usual map: Alt on Mod1, Num Lock on Mod2, Super on Mod4; AltGr on Mod5.
const x11::ModifierMasks usual{Mod1Mask, Mod4Mask, Mod2Mask, 0};

struct Case {
  const char* name;
  std::vector<Input> inputs;
  std::vector<Out> expected;
  unsigned long fn = XK_Menu;
  x11::ModifierMasks masks = usual;
};

const Case cases[] = {
    {"Fn press and release", {down(XK_Menu), up(XK_Menu)}, {flags(F), flags(0)}},
    {"Fn auto-repeat and doubled releases are no changes",
     {down(XK_Menu), down(XK_Menu), up(XK_Menu), up(XK_Menu)},
     {flags(F), flags(0)}},
    {"Fn release without a press", {up(XK_Menu)}, {}},
    {"Shift while Fn is down",
     {down(XK_Menu), down(XK_Shift_L), mods(ShiftMask), up(XK_Shift_L), mods(0), up(XK_Menu)},
     {flags(F), flags(F | S), flags(F), flags(0)}},
    {"Fn pressed while Control is held",
     {down(XK_Control_L), mods(ControlMask), down(XK_Menu), up(XK_Menu)},
     {flags(C), flags(C | F), flags(C)}},
    {"Alt, Super and Control as Option, Command and Control",
     {mods(Mod1Mask), mods(Mod1Mask | Mod4Mask), mods(ControlMask), mods(0)},
     {flags(O), flags(O | Cmd), flags(C), flags(0)}},
    {"a letter is a key down with the current flags; its release is nothing",
     {down(XK_a), up(XK_a), mods(ShiftMask), down(XK_a), down(XK_Menu), down(XK_b)},
     {key(0), flags(S), key(S), flags(S | F), key(S | F)}},
    {"auto-repeated presses are key downs each",
     {down(XK_a), down(XK_a), down(XK_a)},
     {key(0), key(0), key(0)}},
    {"a key without a symbol is a key down", {down(NoSymbol)}, {key(0)}},
    {"modifier and lock keys are no key downs",
     {down(XK_Shift_L), down(XK_Control_R), down(XK_Alt_L), down(XK_Super_L), down(XK_Caps_Lock),
      down(XK_Num_Lock), down(XK_ISO_Level3_Shift), down(XK_Mode_switch)},
     {}},
    {"Caps Lock while Fn is down sets the caps bit only",
     {down(XK_Menu), down(XK_Caps_Lock), mods(LockMask), up(XK_Caps_Lock), up(XK_Menu)},
     {flags(F), flags(F | Caps), flags(Caps)}},
    {"Num Lock and AltGr change no flags",
     {mods(Mod2Mask), mods(Mod2Mask | Mod5Mask), mods(0)},
     {}},
    {"a state without a change of flags reports nothing",
     {mods(ShiftMask), mods(ShiftMask)},
     {flags(S)}},
    {"an Fn-role key bound to a modifier does not mix its own press",
     {down(XK_Super_R), mods(Mod4Mask), up(XK_Super_R), mods(0)},
     {flags(F), flags(0)},
     XK_Super_R,
     {Mod1Mask, Mod4Mask, Mod2Mask, Mod4Mask}},
    {"the Menu key is an ordinary key when another key takes the Fn role",
     {down(XK_Menu), down(XK_Hyper_R), up(XK_Hyper_R)},
     {key(0), flags(F), flags(0)},
     XK_Hyper_R},
};

TEST(KeyTranslation, InputSequencesGiveTheirEvents) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x11::KeyTranslator translator;
    translator.fn_keysym = c.fn;
    translator.masks = c.masks;
    std::vector<Out> got;
    for (const Input& input : c.inputs) {
      std::optional<fw::KeyEvent> event =
          input.kind == Input::state
              ? x11::translate_state(translator, static_cast<unsigned>(input.value))
              : x11::translate_key(translator, input.value, input.kind == Input::press);
      if (event) got.push_back({event->type, event->modifier_flags});
    }
    EXPECT_EQ(got, c.expected);
  }
}

struct Match {
  const char* name;
  unsigned state;
  bool matches;
};

TEST(ShortcutGrabs, ModifierStateMatchesExactlyWithLocksAside) {
  const unsigned grabbed = ControlMask | ShiftMask;
  const Match rows[] = {
      {"exact", ControlMask | ShiftMask, true},
      {"with Caps Lock", ControlMask | ShiftMask | LockMask, true},
      {"with Num Lock", ControlMask | ShiftMask | Mod2Mask, true},
      {"with both locks", ControlMask | ShiftMask | LockMask | Mod2Mask, true},
      {"with a pointer button held", ControlMask | ShiftMask | Button1Mask, true},
      {"in the second keyboard group", ControlMask | ShiftMask | (1u << 13), true},
      {"with Alt too", ControlMask | ShiftMask | Mod1Mask, false},
      {"with Super too", ControlMask | ShiftMask | Mod4Mask, false},
      {"Control only", ControlMask, false},
      {"nothing", 0, false},
  };
  for (const Match& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(x11::state_matches(row.state, grabbed, usual), row.matches);
  }
}

TEST(ShortcutGrabs, HotkeyModifiersBecomeTheKeyboardsMasks) {
  EXPECT_EQ(x11::grab_mask(fw::modifier_control | fw::modifier_shift, usual),
            unsigned(ControlMask | ShiftMask));
  EXPECT_EQ(x11::grab_mask(fw::modifier_alt | fw::modifier_super, usual),
            unsigned(Mod1Mask | Mod4Mask));
  const x11::ModifierMasks elsewhere{Mod3Mask, Mod5Mask, Mod4Mask, 0};
  EXPECT_EQ(x11::grab_mask(fw::modifier_alt | fw::modifier_super, elsewhere),
            unsigned(Mod3Mask | Mod5Mask));
  const x11::ModifierMasks no_super{Mod1Mask, 0, Mod2Mask, 0};
  EXPECT_EQ(x11::grab_mask(fw::modifier_super, no_super), std::nullopt);
}

}  // namespace
