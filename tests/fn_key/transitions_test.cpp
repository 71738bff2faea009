// Every state x input row of the detector's transition table. Each case brings a fresh FnState
// into its starting state by real events (after one earlier tap, so an "earlier press" exists),
// applies one input, and checks the events told, the next state and whether a press started.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "key_events.hpp"

namespace kestrin::fn_key::testing {
namespace {

enum class Start { idle, idle_after_mixed_press, clean, mixed, held };

enum class InputKind { event, timer_of_this_press, timer_of_earlier_press };

struct Input {
  InputKind kind = InputKind::event;
  framework::KeyEvent event{};
};

Input ev(framework::KeyEvent e) { return {InputKind::event, e}; }
const Input timer_this{InputKind::timer_of_this_press, {}};
const Input timer_earlier{InputKind::timer_of_earlier_press, {}};

struct Row {
  const char* name;
  Start start;
  Input input;
  std::vector<std::string> told;
  Phase next;
  bool starts_press = false;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

constexpr std::uint64_t earlier_generation = 1;

void bring_to(Recorder& r, Start start) {
  r.send(fn_down());  // the earlier press: a tap, generation 1
  r.send(fn_up());
  switch (start) {
    case Start::idle:
      break;
    case Start::idle_after_mixed_press:  // leaves mixed == true behind
      r.send(flags_changed(control));
      r.send(flags_changed(control | F));
      r.send(flags_changed(control));
      r.send(fn_up());
      break;
    case Start::clean:
      r.send(fn_down());
      break;
    case Start::mixed:
      r.send(fn_down());
      r.send(key_down(F));
      break;
    case Start::held:
      r.send(fn_down());
      r.fire(r.state->generation);
      break;
  }
}

Phase phase_of_start(Start s) {
  switch (s) {
    case Start::idle:
    case Start::idle_after_mixed_press: return Phase::idle;
    case Start::clean: return Phase::clean;
    case Start::mixed: return Phase::mixed;
    case Start::held: return Phase::held;
  }
  return Phase::invalid;
}

using V = std::vector<std::string>;

const Row rows[] = {
    // Idle
    {"idle_key_down", Start::idle, ev(key_down(0)), {}, Phase::idle},
    {"idle_arrow_key_carries_function_flag", Start::idle, ev(key_down(F)), {}, Phase::idle},
    {"idle_fn_alone_starts_clean", Start::idle, ev(fn_down()), {}, Phase::clean, true},
    {"idle_fn_with_shift_starts_mixed", Start::idle, ev(flags_changed(F | shift)), {}, Phase::mixed, true},
    {"idle_fn_with_control_starts_mixed", Start::idle, ev(flags_changed(F | control)), {}, Phase::mixed, true},
    {"idle_fn_with_option_starts_mixed", Start::idle, ev(flags_changed(F | option)), {}, Phase::mixed, true},
    {"idle_fn_with_command_starts_mixed", Start::idle, ev(flags_changed(F | command)), {}, Phase::mixed, true},
    {"idle_no_flags", Start::idle, ev(fn_up()), {}, Phase::idle},
    {"idle_control_alone", Start::idle, ev(flags_changed(control)), {}, Phase::idle},
    {"idle_caps_lock", Start::idle, ev(flags_changed(caps_lock)), {}, Phase::idle},
    {"idle_timer_of_released_press", Start::idle, timer_this, {}, Phase::idle},
    {"idle_timer_of_earlier_press", Start::idle, timer_earlier, {}, Phase::idle},
    {"idle_left_mixed_fn_starts_clean", Start::idle_after_mixed_press, ev(fn_down()), {}, Phase::clean, true},
    {"idle_other_event_type_counts_as_flags_change", Start::idle, ev({11, F}), {}, Phase::clean, true},
    // Clean
    {"clean_key_down", Start::clean, ev(key_down(0)), {}, Phase::mixed},
    {"clean_key_down_with_function_flag", Start::clean, ev(key_down(F)), {}, Phase::mixed},
    {"clean_other_modifier_with_fn", Start::clean, ev(flags_changed(F | shift)), {}, Phase::mixed},
    {"clean_other_modifier_without_fn", Start::clean, ev(flags_changed(shift)), {}, Phase::idle},
    {"clean_fn_still_down", Start::clean, ev(fn_down()), {}, Phase::clean},
    {"clean_caps_lock_with_fn_ignored", Start::clean, ev(flags_changed(F | caps_lock)), {}, Phase::clean},
    {"clean_fn_up_taps", Start::clean, ev(fn_up()), V{"quick:tap"}, Phase::idle},
    {"clean_fn_up_with_caps_lock_on_taps", Start::clean, ev(flags_changed(caps_lock)), V{"quick:tap"}, Phase::idle},
    {"clean_timer_of_this_press_holds", Start::clean, timer_this, V{"quick:hold"}, Phase::held},
    {"clean_timer_of_earlier_press", Start::clean, timer_earlier, {}, Phase::clean},
    {"clean_other_event_type_fn_up_taps", Start::clean, ev({0, 0}), V{"quick:tap"}, Phase::idle},
    // Mixed
    {"mixed_key_down", Start::mixed, ev(key_down(F)), {}, Phase::mixed},
    {"mixed_fn_still_down", Start::mixed, ev(fn_down()), {}, Phase::mixed},
    {"mixed_other_modifier_with_fn", Start::mixed, ev(flags_changed(F | control)), {}, Phase::mixed},
    {"mixed_fn_up", Start::mixed, ev(fn_up()), {}, Phase::idle},
    {"mixed_other_modifier_without_fn", Start::mixed, ev(flags_changed(control)), {}, Phase::idle},
    {"mixed_timer_of_this_press", Start::mixed, timer_this, {}, Phase::mixed},
    {"mixed_timer_of_earlier_press", Start::mixed, timer_earlier, {}, Phase::mixed},
    // Held
    {"held_key_down_cancels", Start::held, ev(key_down(0)), V{"quick:cancel"}, Phase::mixed},
    {"held_key_down_with_function_flag_cancels", Start::held, ev(key_down(F)), V{"quick:cancel"}, Phase::mixed},
    {"held_other_modifier_with_fn_cancels", Start::held, ev(flags_changed(F | shift)), V{"quick:cancel"}, Phase::mixed},
    {"held_other_modifier_without_fn_cancels", Start::held, ev(flags_changed(command)), V{"quick:cancel"}, Phase::idle},
    {"held_fn_still_down", Start::held, ev(fn_down()), {}, Phase::held},
    {"held_caps_lock_with_fn_ignored", Start::held, ev(flags_changed(F | caps_lock)), {}, Phase::held},
    {"held_fn_up_releases", Start::held, ev(fn_up()), V{"quick:release"}, Phase::idle},
    {"held_timer_of_earlier_press", Start::held, timer_earlier, {}, Phase::held},
};

class Transition : public ::testing::TestWithParam<Row> {};

TEST_P(Transition, SendsEventsAndMovesToNextState) {
  const Row& row = GetParam();
  Recorder r;
  bring_to(r, row.start);
  ASSERT_EQ(r.phase(), phase_of_start(row.start));
  if (row.start == Start::idle_after_mixed_press) {
    ASSERT_TRUE(r.state->mixed);
  }
  r.told.clear();
  r.timers.clear();
  const std::uint64_t generation_before = r.state->generation;

  switch (row.input.kind) {
    case InputKind::event: r.send(row.input.event); break;
    case InputKind::timer_of_this_press: r.fire(generation_before); break;
    case InputKind::timer_of_earlier_press: r.fire(earlier_generation); break;
  }

  EXPECT_EQ(r.told, row.told);
  EXPECT_EQ(r.phase(), row.next);
  if (row.starts_press) {
    EXPECT_EQ(r.state->generation, generation_before + 1);
    EXPECT_EQ(r.timers, std::vector<std::uint64_t>{generation_before + 1});
  } else {
    EXPECT_EQ(r.state->generation, generation_before);
    EXPECT_TRUE(r.timers.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, Transition, ::testing::ValuesIn(rows),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace kestrin::fn_key::testing
