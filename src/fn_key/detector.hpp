// The Fn-key gesture detector: turns key-down and flags-changed events into "quick:tap",
// "quick:hold", "quick:release" and "quick:cancel". Pure logic over injected ports, so it runs
// without a display; monitor.hpp wires it to the real monitors, tell and hold timer.
//
// Threads: handle_key_event runs where the key monitors deliver (the main thread);
// hold_timer_fired where the hold timer runs (in the shell, a main-loop timer). Either may run on
// any thread: both take FnState's mutex for their whole work, including the calls into the
// ports, so the ports must never take that mutex themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "fn_key/fn_state.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::fn_key {

inline constexpr std::uint64_t flags_other_modifiers =
    framework::flag_shift | framework::flag_control | framework::flag_option |
    framework::flag_command;  // 0x1E0000

inline constexpr std::string_view event_tap = "quick:tap";
inline constexpr std::string_view event_hold = "quick:hold";
inline constexpr std::string_view event_release = "quick:release";
inline constexpr std::string_view event_cancel = "quick:cancel";

using TellFn = std::function<void(std::string_view event)>;

struct DetectorPorts {
  // Shows the panel and sends the gesture to its page; called with the FnState lock held.
  TellFn tell;
  // Starts the hold timer of the press numbered `generation`; called with the lock held and
  // must not wait for the timer.
  std::function<void(std::shared_ptr<FnState> state, std::uint64_t generation)> start_hold_timer;
};

// One key-down (type 10) or flags-changed event; any other type counts as flags-changed.
void handle_key_event(const std::shared_ptr<FnState>& state, const framework::KeyEvent& event,
                      const DetectorPorts& ports);

// The hold timer's check, once the threshold has passed for the press numbered `generation`:
// sends "quick:hold" only while that press is still down, clean and the current one.
void hold_timer_fired(FnState& state, std::uint64_t generation, const TellFn& tell);

}  // namespace kestrin::fn_key
