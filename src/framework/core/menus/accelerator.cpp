#include "framework/core/menus/accelerator.hpp"

#include <array>
#include <cctype>
#include <vector>

namespace kestrin::framework {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

struct ModifierName {
  std::string_view name;  // lower case
  std::uint32_t modifier;
};

// The platform's primary modifier: what CmdOrCtrl means depends on the platform's conventions.
constexpr std::uint32_t modifier_primary = 1u << 31;

constexpr std::array<ModifierName, 11> modifier_names{{
    {"shift", modifier_shift},
    {"control", modifier_control},
    {"ctrl", modifier_control},
    {"cmdorctrl", modifier_primary},
    {"commandorcontrol", modifier_primary},
    {"alt", modifier_alt},
    {"option", modifier_alt},
    {"super", modifier_super},
    {"command", modifier_super},
    {"cmd", modifier_super},
    {"meta", modifier_super},
}};

struct KeyName {
  std::string_view name;  // lower case
  std::string_view code;  // empty: no physical key of its own for shortcuts
  std::string_view key;
};

// Named keys; letters, digits and F-keys go by rule in key_of().
constexpr std::array<KeyName, 49> key_names{{
    {"space", "Space", "space"},
    {"enter", "Enter", "Return"},
    {"return", "Enter", "Return"},
    {"tab", "Tab", "Tab"},
    {"escape", "Escape", "Escape"},
    {"esc", "Escape", "Escape"},
    {"backspace", "Backspace", "BackSpace"},
    {"delete", "Delete", "Delete"},
    {"insert", "Insert", "Insert"},
    {"home", "Home", "Home"},
    {"end", "End", "End"},
    {"pageup", "PageUp", "Page_Up"},
    {"pagedown", "PageDown", "Page_Down"},
    {"up", "ArrowUp", "Up"},
    {"down", "ArrowDown", "Down"},
    {"left", "ArrowLeft", "Left"},
    {"right", "ArrowRight", "Right"},
    {"arrowup", "ArrowUp", "Up"},
    {"arrowdown", "ArrowDown", "Down"},
    {"arrowleft", "ArrowLeft", "Left"},
    {"arrowright", "ArrowRight", "Right"},
    {"minus", "Minus", "minus"},
    {"-", "Minus", "minus"},
    {"equal", "Equal", "equal"},
    {"=", "Equal", "equal"},
    {"bracketleft", "BracketLeft", "bracketleft"},
    {"[", "BracketLeft", "bracketleft"},
    {"bracketright", "BracketRight", "bracketright"},
    {"]", "BracketRight", "bracketright"},
    {"backslash", "Backslash", "backslash"},
    {"\\", "Backslash", "backslash"},
    {"semicolon", "Semicolon", "semicolon"},
    {";", "Semicolon", "semicolon"},
    {"quote", "Quote", "apostrophe"},
    {"'", "Quote", "apostrophe"},
    {"comma", "Comma", "comma"},
    {",", "Comma", "comma"},
    {"period", "Period", "period"},
    {".", "Period", "period"},
    {"slash", "Slash", "slash"},
    {"/", "Slash", "slash"},
    {"backquote", "Backquote", "grave"},
    {"`", "Backquote", "grave"},
    // What Shift+= types on most layouts, and the keypad's keys that browsers' zoom uses.
    {"plus", "", "plus"},
    {"+", "", "plus"},
    {"numpadadd", "", "KP_Add"},
    {"numpadsubtract", "", "KP_Subtract"},
    {"numpad0", "", "KP_0"},
    {"numpadenter", "", "KP_Enter"},
}};

const ModifierName* find_modifier(const std::string& name) {
  for (const auto& entry : modifier_names)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The key a (lower-case) token names; neither field set when it names none.
Accelerator key_of(const std::string& name) {
  Accelerator out;
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    out.code = std::string("Key") + static_cast<char>(name[0] - 'a' + 'A');
    out.key = name;
    return out;
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    out.code = "Digit" + name;
    out.key = name;
    return out;
  }
  // The codes themselves are accepted too, so a hotkey's code round-trips.
  if (name.size() == 4 && name.starts_with("key") && name[3] >= 'a' && name[3] <= 'z') return key_of(name.substr(3));
  if (name.size() == 6 && name.starts_with("digit") && std::isdigit(static_cast<unsigned char>(name[5])))
    return key_of(name.substr(5));
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] != '0' &&
      all_digits(std::string_view(name).substr(1))) {
    int n = std::stoi(name.substr(1));
    if (n <= 24) out.code = out.key = "F" + std::to_string(n);
    return out;
  }
  for (const auto& entry : key_names) {
    if (entry.name != name) continue;
    out.code = entry.code;
    out.key = entry.key;
    return out;
  }
  return out;
}

Result<Accelerator> read(std::string_view text, std::uint32_t primary) {
  auto fault = [&](const std::string& what) {
    return fail("invalid accelerator \"" + std::string(text) + "\": " + what);
  };
  if (trim(text).empty()) return fault("it is empty");

  std::vector<std::string_view> parts;
  for (std::string_view rest = text;;) {
    std::size_t plus = rest.find('+');
    parts.push_back(trim(rest.substr(0, plus)));
    if (plus == std::string_view::npos) break;
    rest = rest.substr(plus + 1);
  }
  // A "+" that ends the text right after a separator (or alone) is the key itself: "Ctrl++".
  if (parts.size() >= 2 && parts[parts.size() - 1].empty() && parts[parts.size() - 2].empty()) {
    parts.pop_back();
    parts.back() = "+";
  }

  Accelerator out;
  std::string_view key_token;  // as written, for messages
  for (std::string_view token : parts) {
    if (token.empty()) return fault("empty part (a \"+\" too many?)");
    const std::string name = lower(token);
    const ModifierName* modifier = find_modifier(name);
    if (!key_token.empty()) {
      if (modifier)
        return fault("modifier " + std::string(token) + " after the key " + std::string(key_token) +
                     "; the key comes last");
      return fault("two keys, " + std::string(key_token) + " and " + std::string(token));
    }
    if (modifier) {
      out.modifiers |= modifier->modifier == modifier_primary ? primary : modifier->modifier;
      continue;
    }
    Accelerator key = key_of(name);
    if (key.key.empty()) return fault("unknown key " + std::string(token));
    out.code = std::move(key.code);
    out.key = std::move(key.key);
    key_token = token;
  }
  if (key_token.empty()) return fault("no key, only modifiers");
  return out;
}

}  // namespace

Result<Accelerator> read_accelerator(std::string_view text, const KeyConventions& conventions) {
  return read(text, conventions.primary_modifier());
}

Result<void> check_accelerator(std::string_view text) {
  auto read_here = read(text, modifier_control);
  if (!read_here) return fail(read_here.error());
  return success();
}

}  // namespace kestrin::framework
