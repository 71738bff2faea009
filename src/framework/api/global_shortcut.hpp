// The global-shortcut service: system-wide shortcuts registered by pages through the service's
// own commands (plugin:global-shortcut|register, register_all, unregister, unregister_all,
// is_registered), all delivered to one handler with pressed or released.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "framework/api/app.hpp"

namespace kestrin::framework {

// A hotkey's modifier bits.
inline constexpr std::uint32_t modifier_shift = 1;
inline constexpr std::uint32_t modifier_control = 2;
inline constexpr std::uint32_t modifier_alt = 4;    // Option
inline constexpr std::uint32_t modifier_super = 8;  // Command

// A hotkey: an exact modifier set and a physical key named by its key code ("Space", "KeyA").
struct Hotkey {
  std::uint32_t modifiers = 0;
  std::string code;
  std::uint32_t id() const;  // identifier derived from modifiers and code
  bool operator==(const Hotkey&) const = default;
};

enum class ShortcutState { pressed, released };
struct ShortcutEvent {
  std::uint32_t id = 0;
  ShortcutState state = ShortcutState::pressed;
};

using ShortcutHandler =
    std::function<void(const AppHandle&, const Hotkey&, const ShortcutEvent&)>;

// The service, with its one handler and no shortcuts of its own. Handlers run on the main thread.
Service global_shortcut_service(ShortcutHandler handler);

}  // namespace kestrin::framework
