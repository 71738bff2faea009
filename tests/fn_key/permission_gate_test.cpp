// The permission gate over injected trust checks and timers that the test runs itself: what is
// asked when, and where the monitors get installed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fn_key/permission_gate.hpp"

namespace kestrin::fn_key::testing {
namespace {

using std::chrono::milliseconds;

// The main loop's timers as the gate sees them, and every step in order: "prompt", "trusted",
// "timer <ms>", "monitor".
struct Loop {
  std::vector<std::string> steps;
  std::vector<std::function<void()>> timers;  // set, not yet run
  int polls_until_trusted = 0;
  int polls = 0;

  TrustChecks checks(bool trusted_at_prompt) {
    return TrustChecks{
        .trusted_with_prompt = [this, trusted_at_prompt] {
          steps.push_back("prompt");
          return trusted_at_prompt;
        },
        .trusted = [this] {
          steps.push_back("trusted");
          return ++polls >= polls_until_trusted;
        },
        .poll_interval = accessibility_poll_interval,
        .post_after = [this](milliseconds delay, std::function<void()> task) {
          steps.push_back("timer " + std::to_string(delay.count()));
          timers.push_back(std::move(task));
        },
        .monitor = [this] { steps.push_back("monitor"); },
    };
  }
  // Runs the timers set so far (not those they set); answers how many ran.
  std::size_t run_timers() {
    auto due = std::exchange(timers, {});
    for (auto& task : due) task();
    return due.size();
  }
};

using Steps = std::vector<std::string>;

TEST(PermissionGate, TrustedAtThePromptInstallsMonitorsAtOnceWithoutPolling) {
  Loop loop;
  listen_with(loop.checks(true));

  EXPECT_EQ(loop.steps, (Steps{"prompt", "monitor"}));
  EXPECT_TRUE(loop.timers.empty());
}

struct GrantCase {
  const char* name;
  int polls_until_trusted;
  Steps steps;
};

void PrintTo(const GrantCase& c, std::ostream* os) { *os << c.name; }

class GrantedLater : public ::testing::TestWithParam<GrantCase> {};

// Asked again at once, then every 2 s from a timer, until the answer is yes; then the monitors
// once, and no timer left behind.
TEST_P(GrantedLater, AsksAtOnceThenEveryTwoSecondsAndInstallsTheMonitorsOnceGranted) {
  Loop loop;
  loop.polls_until_trusted = GetParam().polls_until_trusted;
  listen_with(loop.checks(false));
  while (loop.run_timers() > 0) {
  }

  EXPECT_EQ(loop.steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Polls, GrantedLater,
    ::testing::Values(
        GrantCase{"at_the_first_poll", 1, {"prompt", "trusted", "monitor"}},
        GrantCase{"at_the_second", 2, {"prompt", "trusted", "timer 2000", "trusted", "monitor"}},
        GrantCase{"at_the_fourth", 4,
                  {"prompt", "trusted", "timer 2000", "trusted", "timer 2000", "trusted", "timer 2000",
                   "trusted", "monitor"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(PermissionGate, NeverGrantedKeepsAskingAndNeverInstallsTheMonitors) {
  Loop loop;
  loop.polls_until_trusted = 1000000;
  listen_with(loop.checks(false));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(loop.run_timers(), 1u);

  EXPECT_EQ(loop.polls, 51);
  EXPECT_EQ(std::count(loop.steps.begin(), loop.steps.end(), "monitor"), 0);
  EXPECT_EQ(loop.timers.size(), 1u);  // the next ask is still on its way
}

}  // namespace
}  // namespace kestrin::fn_key::testing
