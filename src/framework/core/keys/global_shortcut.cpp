// The global-shortcut service as the shell asks for it (framework/api/global_shortcut.hpp), over
// the backend's shortcut grabs, and accelerator texts ("Control+Shift+Space") as hotkeys.
#include "framework/api/global_shortcut.hpp"
#include "framework/core/menus/accelerator.hpp"

#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "framework/core/app_core.hpp"
#include "framework/core/commands/shortcut_commands.hpp"

namespace kestrin::framework {
namespace {

// FNV-1a, 32 bits: stable across runs and platforms, so a page may keep ids.
std::uint32_t fnv1a(std::string_view bytes, std::uint32_t hash = 2166136261u) {
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

std::uint32_t Hotkey::id() const {
  const char mods = static_cast<char>(modifiers & 0xff);
  return fnv1a(code, fnv1a(std::string_view(&mods, 1)));
}

Result<Hotkey> parse_accelerator(std::string_view text, const KeyConventions& conventions) {
  auto read = read_accelerator(text, conventions);
  if (!read) return fail(read.error());
  // A shortcut is a physical key; a key named by what it types has none to grab.
  if (read->code.empty()) {
    std::size_t last = text.rfind('+');
    std::string_view key = last == std::string_view::npos ? text
                           : last + 1 == text.size()       ? text.substr(last)  // "Ctrl++"
                                                           : trim(text.substr(last + 1));
    return fail("invalid accelerator \"" + std::string(text) + "\": unknown key " + std::string(key));
  }
  return Hotkey{read->modifiers, std::move(read->code)};
}

Service global_shortcut_service(ShortcutHandler handler) {
  return commands::shortcut_service(
      [](const AppHandle& app) -> ShortcutGrabs& { return app.state->backend->shortcut_grabs(); },
      [](const AppHandle& app) -> const KeyConventions& { return app.state->backend->conventions(); },
      std::move(handler));
}

}  // namespace kestrin::framework
