#include "fn_key/detector.hpp"

namespace kestrin::fn_key {
namespace {

// Fn went up: the press ends with the gesture it earned, if any.
void release(FnState& state, const DetectorPorts& ports) {
  state.down = false;
  if (state.held) {
    ports.tell(event_release);
  } else if (!state.mixed) {
    ports.tell(event_tap);
  }
  state.held = false;
}

}  // namespace

void handle_key_event(const std::shared_ptr<FnState>& state, const framework::KeyEvent& event,
                      const DetectorPorts& ports) {
  const bool fn = (event.modifier_flags & framework::flag_function) != 0;
  const bool other = (event.modifier_flags & flags_other_modifiers) != 0;

  // Held from before the type is read until the end, across tell and the timer start, so a
  // hold timer sees this event's changes whole.
  std::lock_guard lock(state->mutex);
  const bool key_down = event.type == framework::event_key_down;

  if (state->down) {
    if (key_down || other) {
      if (state->held) {
        state->held = false;
        ports.tell(event_cancel);
      }
      state->mixed = true;
    } else {
      // A flags change with no other modifier while Fn is down: Caps Lock and the like keep the
      // press as it is; Fn gone ends it.
      if (!fn) release(*state, ports);
      return;
    }
  }

  // Key downs never start a press: arrow and function keys carry the Function flag too.
  if (key_down) return;

  if (fn && !state->down) {
    state->down = true;
    state->mixed = other;  // Fn pressed while Control etc. is down: a press that earns nothing
    state->held = false;
    ++state->generation;
    ports.start_hold_timer(state, state->generation);
  } else if (!fn && state->down) {
    release(*state, ports);
  }
}

void hold_timer_fired(FnState& state, std::uint64_t generation, const TellFn& tell) {
  std::lock_guard lock(state.mutex);
  if (state.down && !state.mixed && state.generation == generation) {
    state.held = true;
    tell(event_hold);
  }
}

}  // namespace kestrin::fn_key
