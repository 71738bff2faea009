// Accelerator texts ("Control+Shift+Space") as hotkeys. Pure: no platform, no display.
#include "framework/api/global_shortcut.hpp"

#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace kestrin::framework {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

struct ModifierName {
  std::string_view name;  // lower case
  std::uint32_t modifier;
};

// On Linux the platform's primary shortcut modifier is Control, so CmdOrCtrl means Control.
constexpr std::array<ModifierName, 11> modifier_names{{
    {"shift", modifier_shift},
    {"control", modifier_control},
    {"ctrl", modifier_control},
    {"cmdorctrl", modifier_control},
    {"commandorcontrol", modifier_control},
    {"alt", modifier_alt},
    {"option", modifier_alt},
    {"super", modifier_super},
    {"command", modifier_super},
    {"cmd", modifier_super},
    {"meta", modifier_super},
}};

struct KeyName {
  std::string_view name;  // lower case
  std::string_view code;
};

// Named keys; letters, digits and F-keys are handled by rule in key_code().
constexpr std::array<KeyName, 43> key_names{{
    {"space", "Space"},
    {"enter", "Enter"},
    {"return", "Enter"},
    {"tab", "Tab"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "PageUp"},
    {"pagedown", "PageDown"},
    {"up", "ArrowUp"},
    {"down", "ArrowDown"},
    {"left", "ArrowLeft"},
    {"right", "ArrowRight"},
    {"arrowup", "ArrowUp"},
    {"arrowdown", "ArrowDown"},
    {"arrowleft", "ArrowLeft"},
    {"arrowright", "ArrowRight"},
    {"minus", "Minus"},
    {"-", "Minus"},
    {"equal", "Equal"},
    {"=", "Equal"},
    {"bracketleft", "BracketLeft"},
    {"[", "BracketLeft"},
    {"bracketright", "BracketRight"},
    {"]", "BracketRight"},
    {"backslash", "Backslash"},
    {"\\", "Backslash"},
    {"semicolon", "Semicolon"},
    {";", "Semicolon"},
    {"quote", "Quote"},
    {"'", "Quote"},
    {"comma", "Comma"},
    {",", "Comma"},
    {"period", "Period"},
    {".", "Period"},
    {"slash", "Slash"},
    {"/", "Slash"},
    {"backquote", "Backquote"},
    {"`", "Backquote"},
}};

const ModifierName* find_modifier(const std::string& name) {
  for (const auto& entry : modifier_names) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The key code for a key token, or empty when the token names no key we offer.
std::string key_code(const std::string& name) {
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    return std::string("Key") + static_cast<char>(name[0] - 'a' + 'A');
  }
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return "Digit" + name;
  // The codes themselves are accepted too, so a hotkey's code round-trips.
  if (name.size() == 4 && name.starts_with("key") && name[3] >= 'a' && name[3] <= 'z') {
    return key_code(name.substr(3));
  }
  if (name.size() == 6 && name.starts_with("digit") &&
      std::isdigit(static_cast<unsigned char>(name[5]))) {
    return key_code(name.substr(5));
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' && name[1] != '0' &&
      all_digits(std::string_view(name).substr(1))) {
    int n = std::stoi(name.substr(1));
    if (n <= 24) return "F" + std::to_string(n);
    return {};
  }
  for (const auto& entry : key_names) {
    if (entry.name == name) return std::string(entry.code);
  }
  return {};
}

// FNV-1a, 32 bits: stable across runs and platforms, so a page may keep ids.
std::uint32_t fnv1a(std::string_view bytes, std::uint32_t hash = 2166136261u) {
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::uint32_t Hotkey::id() const {
  const char mods = static_cast<char>(modifiers & 0xff);
  return fnv1a(code, fnv1a(std::string_view(&mods, 1)));
}

Result<Hotkey> parse_accelerator(std::string_view text) {
  auto fault = [&](const std::string& what) {
    return fail("invalid accelerator \"" + std::string(text) + "\": " + what);
  };
  if (trim(text).empty()) return fault("it is empty");

  Hotkey hotkey;
  std::string_view rest = text;
  std::string_view key_token;  // as written, for messages
  while (true) {
    std::size_t plus = rest.find('+');
    std::string_view token = trim(rest.substr(0, plus));
    if (token.empty()) return fault("empty part (a \"+\" too many?)");
    const std::string name = lower(token);
    const ModifierName* modifier = find_modifier(name);
    if (!key_token.empty()) {
      if (modifier) {
        return fault("modifier " + std::string(token) + " after the key " + std::string(key_token) +
                     "; the key comes last");
      }
      return fault("two keys, " + std::string(key_token) + " and " + std::string(token));
    }
    if (modifier) {
      hotkey.modifiers |= modifier->modifier;
    } else {
      std::string code = key_code(name);
      if (code.empty()) return fault("unknown key " + std::string(token));
      hotkey.code = std::move(code);
      key_token = token;
    }
    if (plus == std::string_view::npos) break;
    rest = rest.substr(plus + 1);
  }
  if (key_token.empty()) return fault("no key, only modifiers");
  return hotkey;
}

}  // namespace kestrin::framework
