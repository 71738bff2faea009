// Whole presses, several events long: each case plays a sequence of key events and hold-timer
// firings and checks every event told along the way.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "key_events.hpp"

namespace kestrin::fn_key::testing {
namespace {

// One step: a key event, or the firing of the n-th hold timer started so far (0-based).
struct Step {
  bool is_timer = false;
  framework::KeyEvent event{};
  std::size_t timer = 0;
};

Step e(framework::KeyEvent event) { return {false, event, 0}; }
Step fire(std::size_t n) { return {true, {}, n}; }

struct Gesture {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> told;
};

const Gesture gestures[] = {
    {"tap", {e(fn_down()), e(fn_up())}, {"quick:tap"}},
    {"tap_then_its_late_timer", {e(fn_down()), e(fn_up()), fire(0)}, {"quick:tap"}},
    {"hold_then_release", {e(fn_down()), fire(0), e(fn_up())}, {"quick:hold", "quick:release"}},
    {"hold_then_shift_then_both_released",
     {e(fn_down()), fire(0), e(flags_changed(F | shift)), e(flags_changed(F)), e(fn_up())},
     {"quick:hold", "quick:cancel"}},
    {"hold_then_letter_with_auto_repeat",
     {e(fn_down()), fire(0), e(key_down(F)), e(key_down(F)), e(key_down(F)), e(fn_up())},
     {"quick:hold", "quick:cancel"}},
    {"letter_in_first_250ms", {e(fn_down()), e(key_down(F)), fire(0), e(fn_up())}, {}},
    {"started_with_control_down_released_fn_first",
     {e(flags_changed(control)), e(flags_changed(control | F)), fire(0), e(flags_changed(control)),
      e(fn_up())},
     {}},
    {"started_with_control_down_released_control_first",
     {e(flags_changed(control)), e(flags_changed(control | F)), fire(0), e(flags_changed(F)),
      e(fn_up())},
     {}},
    {"arrow_keys_while_fn_up", {e(key_down(F)), e(key_down(F)), e(fn_up())}, {}},
    {"caps_lock_during_tap",
     {e(fn_down()), e(flags_changed(F | caps_lock)), e(flags_changed(F)), e(fn_up())},
     {"quick:tap"}},
    {"caps_lock_during_hold",
     {e(fn_down()), fire(0), e(flags_changed(F | caps_lock)), e(flags_changed(caps_lock))},
     {"quick:hold", "quick:release"}},
    // Fn released and pressed again before the first timer fired: that timer must not turn the
    // second press into a hold; the second press's own timer does.
    {"repress_first_timer_ignored_second_holds",
     {e(fn_down()), e(fn_up()), e(fn_down()), fire(0), fire(1), e(fn_up())},
     {"quick:tap", "quick:hold", "quick:release"}},
    {"repress_first_timer_ignored_second_taps",
     {e(fn_down()), e(fn_up()), e(fn_down()), fire(0), e(fn_up())},
     {"quick:tap", "quick:tap"}},
    {"press_after_cancelled_hold_starts_clean",
     {e(fn_down()), fire(0), e(key_down(F)), e(fn_up()), e(fn_down()), e(fn_up())},
     {"quick:hold", "quick:cancel", "quick:tap"}},
    {"press_after_mixed_press_can_hold",
     {e(flags_changed(F | shift)), e(fn_up()), e(fn_down()), fire(1), e(fn_up())},
     {"quick:hold", "quick:release"}},
};

void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

class GestureSequence : public ::testing::TestWithParam<Gesture> {};

TEST_P(GestureSequence, TellsExactlyTheseEvents) {
  const Gesture& g = GetParam();
  Recorder r;
  for (const Step& step : g.steps) {
    if (step.is_timer) {
      ASSERT_LT(step.timer, r.timers.size()) << "no such hold timer was started";
      r.fire(r.timers[step.timer]);
    } else {
      r.send(step.event);
    }
  }
  EXPECT_EQ(r.told, g.told);
  EXPECT_EQ(r.phase(), Phase::idle);
}

INSTANTIATE_TEST_SUITE_P(Presses, GestureSequence, ::testing::ValuesIn(gestures),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace kestrin::fn_key::testing
