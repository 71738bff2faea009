// Helpers for driving the detector in tests: key events by flag word, and a recorder that
// stands in for tell and the hold timer on a single thread.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fn_key/detector.hpp"
#include "fn_key/fn_state.hpp"
#include "framework/api/key_monitor.hpp"

namespace kestrin::fn_key::testing {

inline constexpr std::uint64_t F = framework::flag_function;
inline constexpr std::uint64_t shift = framework::flag_shift;
inline constexpr std::uint64_t control = framework::flag_control;
inline constexpr std::uint64_t option = framework::flag_option;
inline constexpr std::uint64_t command = framework::flag_command;
inline constexpr std::uint64_t caps_lock = framework::flag_caps_lock;

inline framework::KeyEvent flags_changed(std::uint64_t flags) {
  return {framework::event_flags_changed, flags};
}
inline framework::KeyEvent key_down(std::uint64_t flags) {
  return {framework::event_key_down, flags};
}
inline framework::KeyEvent fn_down() { return flags_changed(F); }
inline framework::KeyEvent fn_up() { return flags_changed(0); }

// The named states of FnState; `invalid` for a combination that must never occur.
enum class Phase { idle, clean, mixed, held, invalid };

inline Phase phase_of(const FnState& s) {
  if (!s.down) return s.held ? Phase::invalid : Phase::idle;  // mixed is left over, ignored
  if (s.held) return s.mixed ? Phase::invalid : Phase::held;
  return s.mixed ? Phase::mixed : Phase::clean;
}

inline const char* phase_name(Phase p) {
  switch (p) {
    case Phase::idle: return "Idle";
    case Phase::clean: return "Clean";
    case Phase::mixed: return "Mixed";
    case Phase::held: return "Held";
    case Phase::invalid: return "invalid";
  }
  return "?";
}

inline void PrintTo(Phase p, std::ostream* os) { *os << phase_name(p); }

// Single-threaded stand-in for the ports: records every event told and every timer started
// (by generation); timers fire only when the test says so.
struct Recorder {
  std::shared_ptr<FnState> state = std::make_shared<FnState>();
  std::vector<std::string> told;
  std::vector<std::uint64_t> timers;

  DetectorPorts ports() {
    return DetectorPorts{
        .tell = [this](std::string_view event) { told.emplace_back(event); },
        .start_hold_timer = [this](std::shared_ptr<FnState>,
                                   std::uint64_t generation) { timers.push_back(generation); },
    };
  }
  void send(const framework::KeyEvent& event) { handle_key_event(state, event, ports()); }
  void fire(std::uint64_t generation) {
    hold_timer_fired(*state, generation, [this](std::string_view e) { told.emplace_back(e); });
  }
  Phase phase() const { return phase_of(*state); }
};

}  // namespace kestrin::fn_key::testing
