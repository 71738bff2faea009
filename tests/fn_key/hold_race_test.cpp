// The hold check racing the end of a press, with real threads: the event handler on this
// thread and hold_timer_fired on a timer thread per press, released together by a latch and
// then each yielding a random number of times. The previous press's timer is still unjoined
// when the next press starts, so late timers race newer presses too. Whatever the
// interleaving, each press must end in one of the sequences its ending allows.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <latch>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "key_events.hpp"

namespace kestrin::fn_key::testing {
namespace {

using Sequence = std::vector<std::string>;

enum class Ending { release, key_then_release, shift_then_release, started_with_control };

const std::map<Ending, std::set<Sequence>> allowed = {
    {Ending::release, {{"quick:tap"}, {"quick:hold", "quick:release"}}},
    {Ending::key_then_release, {{}, {"quick:hold", "quick:cancel"}}},
    {Ending::shift_then_release, {{}, {"quick:hold", "quick:cancel"}}},
    {Ending::started_with_control, {{}}},
};

void yield_times(unsigned n) {
  for (unsigned i = 0; i < n; ++i) std::this_thread::yield();
}

TEST(HoldRace, EveryPressEndsInOneAllowedSequence) {
  constexpr int presses = 3000;
  auto state = std::make_shared<FnState>();

  // Only ever called with state->mutex held (by the handler or the timer), so the log and the
  // read of generation need no lock of their own.
  std::vector<std::pair<std::uint64_t, std::string>> log;
  const TellFn tell = [&](std::string_view event) {
    log.emplace_back(state->generation, std::string(event));
  };

  std::shared_ptr<std::latch> go;
  unsigned timer_yields = 0;
  std::deque<std::thread> timers;
  const DetectorPorts ports{
      .tell = tell,
      .start_hold_timer =
          [&](std::shared_ptr<FnState> s, std::uint64_t generation) {
            timers.emplace_back([s, generation, &tell, go, n = timer_yields] {
              go->arrive_and_wait();
              yield_times(n);
              hold_timer_fired(*s, generation, tell);
            });
          },
  };

  std::mt19937 rng(20240611);
  std::map<std::uint64_t, Ending> endings;
  for (int i = 0; i < presses; ++i) {
    const auto ending = static_cast<Ending>(rng() % 4);
    go = std::make_shared<std::latch>(2);
    timer_yields = rng() % 64;
    const unsigned main_yields = rng() % 64;

    handle_key_event(state,
                     flags_changed(ending == Ending::started_with_control ? F | control : F),
                     ports);
    endings[static_cast<std::uint64_t>(i) + 1] = ending;
    go->arrive_and_wait();
    yield_times(main_yields);
    switch (ending) {
      case Ending::key_then_release: handle_key_event(state, key_down(F), ports); break;
      case Ending::shift_then_release:
        handle_key_event(state, flags_changed(F | shift), ports);
        break;
      default: break;
    }
    handle_key_event(state, fn_up(), ports);

    while (timers.size() > 1) {
      timers.front().join();
      timers.pop_front();
    }
  }
  for (auto& t : timers) t.join();

  std::map<std::uint64_t, Sequence> told_per_press;
  for (auto& [generation, event] : log) told_per_press[generation].push_back(event);
  for (auto& [generation, sequence] : told_per_press) {
    ASSERT_TRUE(endings.count(generation)) << "event for press " << generation;
    EXPECT_TRUE(allowed.at(endings[generation]).count(sequence))
        << "press " << generation << " ended " << static_cast<int>(endings[generation])
        << " and told " << ::testing::PrintToString(sequence);
  }
  // A press with no entry told nothing; that is allowed only where "nothing" is.
  for (auto& [generation, ending] : endings) {
    if (!told_per_press.count(generation)) {
      EXPECT_TRUE(allowed.at(ending).count(Sequence{})) << "press " << generation << " told nothing";
    }
  }
  EXPECT_FALSE(state->down);
  EXPECT_FALSE(state->held);
}

}  // namespace
}  // namespace kestrin::fn_key::testing
