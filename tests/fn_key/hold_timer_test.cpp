// The real hold timer on the headless backend's clock: a main-loop timer of the hold threshold
// per press, checked when it runs. Nothing here waits on real time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fn_key/hold_timer.hpp"
#include "framework/backends/headless/headless.hpp"
#include "key_events.hpp"

namespace kestrin::fn_key::testing {
namespace {

using std::chrono::milliseconds;

// The detector with the real hold timer set through the framework on a headless application.
struct Press {
  framework::headless::ScopedApp scoped;
  framework::headless::Headless& backend = framework::headless::backend_of(scoped.app);
  std::shared_ptr<FnState> state = std::make_shared<FnState>();
  std::vector<std::string> told;

  DetectorPorts ports() {
    TellFn tell = [this](std::string_view e) { told.emplace_back(e); };
    PostAfterFn post_after = [app = scoped.app](milliseconds delay, std::function<void()> task) {
      framework::post_after(app, delay, std::move(task));
    };
    return DetectorPorts{
        .tell = tell,
        .start_hold_timer = [tell, post_after](std::shared_ptr<FnState> s, std::uint64_t generation) {
          start_hold_timer(post_after, std::move(s), generation, tell);
        },
    };
  }
  void send(const framework::KeyEvent& e) { handle_key_event(state, e, ports()); }
  void wait(int ms) { backend.advance(milliseconds(ms)); }
};

struct ThresholdCase {
  const char* name;
  int released_at_ms;
  std::vector<std::string> told;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class HoldThreshold : public ::testing::TestWithParam<ThresholdCase> {};

// Fn goes down at 0 ms on the backend's clock and up at the row's time: the hold belongs to
// presses of 250 ms and more, a shorter one is a tap; the timer left behind by a tap says
// nothing when it runs.
TEST_P(HoldThreshold, FnReleasedAtThisTimeGivesTheseGestures) {
  Press press;
  press.send(fn_down());
  press.wait(GetParam().released_at_ms);
  press.send(fn_up());
  press.wait(1000);

  EXPECT_EQ(press.told, GetParam().told);
  EXPECT_TRUE(press.backend.clock.timers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    At, HoldThreshold,
    ::testing::Values(ThresholdCase{"249ms_taps", 249, {"quick:tap"}},
                      ThresholdCase{"250ms_holds", 250, {"quick:hold", "quick:release"}},
                      ThresholdCase{"251ms_holds", 251, {"quick:hold", "quick:release"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(HoldTimer, APressStartedAgainAtOnceGetsItsOwnFullThreshold) {
  Press press;
  press.send(fn_down());
  press.wait(100);
  press.send(fn_up());  // a tap
  press.wait(50);
  press.send(fn_down());  // at 150 ms: its hold is due at 400 ms, not at the first one's 250
  press.wait(249);
  EXPECT_EQ(press.told, std::vector<std::string>{"quick:tap"});
  press.wait(1);

  EXPECT_EQ(press.told, (std::vector<std::string>{"quick:tap", "quick:hold"}));
}

}  // namespace
}  // namespace kestrin::fn_key::testing
