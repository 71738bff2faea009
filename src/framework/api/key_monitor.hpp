// System-wide key observation in the terms of the desktop's key events: key downs (type 10) and
// modifier-flag changes (type 12) with a modifier-flag word. On Linux the role of the Function
// key is taken by a key chosen at build time (KESTRIN_FN_KEY, default the Menu key). The
// backend's key source observes; the core hands each event to the monitors.
// Threads: every function here and every handler runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/api/app.hpp"

namespace kestrin::framework {

inline constexpr std::uint32_t event_key_down = 10;
inline constexpr std::uint32_t event_flags_changed = 12;
inline constexpr std::uint64_t mask_key_down_and_flags = 0x1400;  // (1 << 10) | (1 << 12)

inline constexpr std::uint64_t flag_function = 0x800000;
inline constexpr std::uint64_t flag_shift = 0x20000;
inline constexpr std::uint64_t flag_control = 0x40000;
inline constexpr std::uint64_t flag_option = 0x80000;
inline constexpr std::uint64_t flag_command = 0x100000;
inline constexpr std::uint64_t flag_caps_lock = 0x10000;

struct KeyEvent {
  std::uint32_t type = event_flags_changed;
  std::uint64_t modifier_flags = 0;
};

// Events meant for other applications; observed only.
Result<void> add_global_monitor(const AppHandle& app, std::uint64_t mask,
                                std::function<void(const KeyEvent&)> handler);
// Events meant for the shell's own windows; the handler hands each event back, and the window
// gets it unchanged (except the Fn-role key, which the windows never pass to their pages).
Result<void> add_local_monitor(const AppHandle& app, std::uint64_t mask,
                               std::function<KeyEvent(const KeyEvent&)> handler);

// The permission to observe other applications' keys, as the backend's key source answers.
bool is_process_trusted_with_prompt(const AppHandle& app);
bool is_process_trusted(const AppHandle& app);

}  // namespace kestrin::framework
