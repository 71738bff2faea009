// The real hold timer: a detached thread that sleeps the hold threshold and then checks.
// The tests only wait for what the thread does, never for a time.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <utility>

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

}  // namespace
}  // namespace kestrin::fn_key::testing
