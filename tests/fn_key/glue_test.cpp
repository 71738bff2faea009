// tell, monitor and listen over the stand-in framework: what reaches the window and the page,
// in which order, and how the monitors are installed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.hpp"
#include "fake_framework.hpp"
#include "fn_key/permission_gate.hpp"
#include "fn_key/listen.hpp"
#include "fn_key/monitor.hpp"
#include "fn_key/tell.hpp"
#include "key_events.hpp"

namespace kestrin::fn_key::testing {
namespace {

using Calls = std::vector<std::string>;

class Glue : public ::testing::Test {
 protected:
  void SetUp() override { fake().reset(); }

  // Handlers are copied out first: running them records into the fake, which takes its lock.
  void global(const framework::KeyEvent& e) {
    std::function<void(const framework::KeyEvent&)> handler;
    {
      std::lock_guard lock(fake().mutex);
      handler = fake().global_handler;
    }
    ASSERT_TRUE(handler);
    handler(e);
  }
  framework::KeyEvent local(const framework::KeyEvent& e) {
    std::function<framework::KeyEvent(const framework::KeyEvent&)> handler;
    {
      std::lock_guard lock(fake().mutex);
      handler = fake().local_handler;
    }
    EXPECT_TRUE(handler);
    return handler ? handler(e) : framework::KeyEvent{};
  }

  framework::AppHandle app;
};

struct TellCase {
  const char* name;
  bool quick_exists;
  bool show_fails;
  Calls calls;
};

void PrintTo(const TellCase& c, std::ostream* os) { *os << c.name; }

class Tell : public Glue, public ::testing::WithParamInterface<TellCase> {};

TEST_P(Tell, ShowsPanelIfAnyThenAlwaysEmitsWithNullPayload) {
  const TellCase& c = GetParam();
  fake().quick_exists = c.quick_exists;
  fake().show_fails = c.show_fails;

  tell(app, "quick:hold");

  EXPECT_EQ(fake().take_calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, Tell,
    ::testing::Values(
        TellCase{"present", true, false, {"show quick", "emit quick quick:hold null"}},
        TellCase{"missing", false, false, {"emit quick quick:hold null"}},
        TellCase{"show_fails", true, true, {"show quick", "emit quick quick:hold null"}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(Glue, MonitorInstallsGlobalThenLocalForKeyDownAndFlagsChanged) {
  monitor(app);

  EXPECT_EQ(fake().take_calls(), (Calls{"add_global_monitor", "add_local_monitor"}));
  EXPECT_EQ(fake().global_mask, 0x1400u);
  EXPECT_EQ(fake().local_mask, 0x1400u);
}

TEST_F(Glue, MonitorsThatCannotBeInstalledAreSaidOnceOnStandardError) {
  for (bool failing : {false, true}) {
    fake().monitors_fail = failing;
    ::testing::internal::CaptureStderr();
    monitor(app);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, failing ? "kestrin: the Fn key has no effect: key watch: the X server's XInput is older "
                                 "than 2.1\n"
                               : "");
    fake().take_calls();
  }
}

TEST_F(Glue, BothMonitorsFeedOneStateAndTheLocalOneHandsEventsBackUnchanged) {
  monitor(app);
  fake().take_calls();

  global(fn_down());
  for (const framework::KeyEvent e : {flags_changed(F | caps_lock), fn_up()}) {
    const framework::KeyEvent back = local(e);
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.modifier_flags, e.modifier_flags);
  }
  EXPECT_EQ(fake().take_calls(), Calls{"post"});  // even on the main thread: behind the queue
  fake().run_posted();

  EXPECT_EQ(fake().take_calls(), (Calls{"show quick", "emit quick quick:tap null"}));
}

// The race of a hold and a release: the hold timer's gesture is posted to the main thread, and
// the release arrives on the main thread before that post is dispatched. The page must still
// see hold, then release; also where the loop runs a post from its own thread at once.
class GestureOrder : public Glue, public ::testing::WithParamInterface<bool> {};

TEST_P(GestureOrder, AReleaseLandingBeforeTheHoldsDispatchIsDeliveredAfterIt) {
  if (GetParam()) fake().post_inline_on = std::this_thread::get_id();
  monitor(app);
  fake().take_calls();

  local(fn_down());
  fake().wait_for_posted();  // the hold timer's work, queued, not yet dispatched
  global(fn_up());
  fake().run_posted();

  Calls calls = fake().take_calls();
  std::erase(calls, "post");
  EXPECT_EQ(calls, (Calls{"show quick", "emit quick quick:hold null", "show quick",
                          "emit quick quick:release null"}));
}

INSTANTIATE_TEST_SUITE_P(Post, GestureOrder, ::testing::Values(false, true),
                         [](const auto& case_info) {
                           return std::string(case_info.param ? "runs_at_once_on_main_thread"
                                                              : "always_queued");
                         });

TEST_F(Glue, ListenTrustedAtOnceInstallsMonitorsBeforeReturning) {
  listen(app);

  EXPECT_EQ(fake().take_calls(),
            (Calls{"trusted_with_prompt", "add_global_monitor", "add_local_monitor"}));
}

TEST_F(Glue, ListenNotTrustedAtPromptPostsMonitorToTheMainThread) {
  fake().trusted_with_prompt = false;

  listen(app);
  auto task = fake().take_posted();
  EXPECT_EQ(fake().take_calls(), (Calls{"trusted_with_prompt", "trusted", "post"}));
  task();

  EXPECT_EQ(fake().take_calls(), (Calls{"add_global_monitor", "add_local_monitor"}));
}

TEST_F(Glue, ListenWaitingForThePermissionAsksAgainEveryTwoSeconds) {
  using std::chrono::milliseconds;
  fake().trusted_with_prompt = false;
  fake().untrusted_polls = 2;
  FakeClock clock;
  TrustChecks checks = platform_trust_checks(app);
  checks.sleep = [&clock](milliseconds d) { clock.sleep(d); };

  listen_with(std::move(checks));
  clock.wait_for_sleeps(1);
  EXPECT_EQ(clock.advance_to(milliseconds(1999)), 0u) << "asked again before 2 s";
  EXPECT_EQ(fake().take_calls(), (Calls{"trusted_with_prompt", "trusted"}));
  EXPECT_EQ(clock.advance_to(milliseconds(2000)), 1u);
  clock.wait_for_sleeps(2);
  EXPECT_EQ(clock.advance_to(milliseconds(3999)), 1u);
  EXPECT_EQ(clock.advance_to(milliseconds(4000)), 2u);
  auto task = fake().take_posted();
  task();

  EXPECT_EQ(fake().take_calls(), (Calls{"trusted", "trusted", "post", "add_global_monitor",
                                        "add_local_monitor"}));
  EXPECT_EQ(clock.requested(), (std::vector<milliseconds>{milliseconds(2000), milliseconds(2000)}));
}

}  // namespace
}  // namespace kestrin::fn_key::testing
