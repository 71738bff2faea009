// The real hold timer: a detached thread that sleeps the hold threshold and then checks.
// The tests only wait for what the thread does, never for a time; the threshold itself is
// checked against a clock the test moves by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fake_clock.hpp"
#include "fn_key/hold_timer.hpp"
#include "key_events.hpp"
#include "thread_sync.hpp"

namespace kestrin::fn_key::testing {
namespace {

TEST(HoldTimer, HeldFnTellsHoldFromTheTimerThreadThenReleaseOnFnUp) {
  auto log = std::make_shared<EventLog>();
  auto state = std::make_shared<FnState>();
  const TellFn tell = [log](std::string_view e) { log->add(e); };
  const DetectorPorts ports{
      .tell = tell,
      .start_hold_timer =
          [tell](std::shared_ptr<FnState> s, std::uint64_t generation) {
            start_hold_thread(std::move(s), generation, tell);
          },
  };

  handle_key_event(state, fn_down(), ports);
  log->wait_for(1);
  handle_key_event(state, fn_up(), ports);

  EXPECT_EQ(log->events(), (std::vector<std::string>{"quick:hold", "quick:release"}));
}

TEST(HoldTimer, TimerOfATappedPressEndsWithoutTelling) {
  auto log = std::make_shared<EventLog>();
  auto state = std::make_shared<FnState>();
  ReleaseSignal timer_done;
  const DetectorPorts ports{
      .tell = [log](std::string_view e) { log->add(e); },
      .start_hold_timer =
          [&](std::shared_ptr<FnState> s, std::uint64_t generation) {
            // Only the timer thread keeps the token, so its release marks the thread's end.
            start_hold_thread(std::move(s), generation,
                              [log, t = std::move(timer_done.token)](std::string_view e) {
                                log->add(e);
                              });
          },
  };

  handle_key_event(state, fn_down(), ports);
  handle_key_event(state, fn_up(), ports);
  timer_done.gone.wait();

  EXPECT_EQ(log->events(), std::vector<std::string>{"quick:tap"});
}

struct ThresholdCase {
  const char* name;
  int released_at_ms;
  std::vector<std::string> told;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class HoldThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// Fn goes down at 0 ms on the test's clock and up at the row's time: the hold belongs to
// presses of 250 ms and more, a shorter one is a tap.
TEST_P(HoldThreshold, FnReleasedAtThisTimeGivesTheseGestures) {
  const ThresholdCase& c = GetParam();
  auto log = std::make_shared<EventLog>();
  auto state = std::make_shared<FnState>();
  FakeClock clock;
  ReleaseSignal timer_done;
  const DetectorPorts ports{
      .tell = [log](std::string_view e) { log->add(e); },
      .start_hold_timer =
          [&](std::shared_ptr<FnState> s, std::uint64_t generation) {
            start_hold_thread(
                std::move(s), generation,
                [log, t = std::move(timer_done.token)](std::string_view e) { log->add(e); },
                [&clock](std::chrono::milliseconds d) { clock.sleep(d); });
          },
  };

  handle_key_event(state, fn_down(), ports);
  clock.wait_for_sleeps(1);
  // A timer that woke by now has made its check once its thread has ended.
  if (clock.advance_to(std::chrono::milliseconds(c.released_at_ms)) == 1) timer_done.gone.wait();
  handle_key_event(state, fn_up(), ports);
  clock.advance_to(std::chrono::hours(1));
  timer_done.gone.wait();

  EXPECT_EQ(log->events(), c.told);
}

INSTANTIATE_TEST_SUITE_P(
    At, HoldThreshold,
    ::testing::Values(ThresholdCase{"249ms_taps", 249, {"quick:tap"}},
                      ThresholdCase{"250ms_holds", 250, {"quick:hold", "quick:release"}},
                      ThresholdCase{"251ms_holds", 251, {"quick:hold", "quick:release"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace kestrin::fn_key::testing
