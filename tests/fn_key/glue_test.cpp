// tell, monitor and listen over the framework's core on the headless backend: what reaches the
// window and the page, in which order, and how the monitors are installed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_clock.hpp"
#include "fn_key/permission_gate.hpp"
#include "fn_key/listen.hpp"
#include "fn_key/monitor.hpp"
#include "fn_key/tell.hpp"
#include "framework/backends/headless/headless.hpp"
#include "key_events.hpp"

namespace kestrin::fn_key::testing {
namespace {

using Calls = std::vector<std::string>;
using framework::headless::Headless;

const std::vector<std::string> gestures{"quick:tap", "quick:hold", "quick:release", "quick:cancel"};

// The quick panel, shown, its page listening for every gesture; the log starts empty.
class Glue : public ::testing::Test {
 protected:
  void SetUp() override {
    app = framework::headless::make_app();
    open_quick_panel();
    (void)backend().take_log();
  }
  void TearDown() override { framework::headless::close(app); }

  void open_quick_panel() {
    auto address = url::parse("https://h.example/quick");
    ASSERT_TRUE(framework::create_window(app, "quick", address.value(), framework::WindowAttributes{}).ok());
    for (const std::string& event : gestures) framework::headless::listen(app, "quick", event);
  }

  Headless& backend() { return framework::headless::backend_of(app); }
  Calls take_calls() { return backend().take_log(); }

  // Handlers are copied out first: running them records into the backend, which takes its lock.
  void global(const framework::KeyEvent& e) {
    auto handler = backend().global_handler();
    ASSERT_TRUE(handler);
    handler(e);
  }
  framework::KeyEvent local(const framework::KeyEvent& e) {
    auto handler = backend().local_handler();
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

// Without a panel the event is still sent to "quick": a page that listens for what is sent to
// that label (the main page here) gets it.
TEST_P(Tell, ShowsPanelIfAnyThenAlwaysEmitsWithNullPayload) {
  const TellCase& c = GetParam();
  if (!c.quick_exists) {
    framework::headless::close(app);
    app = framework::headless::make_app();
    auto address = url::parse("https://h.example/");
    ASSERT_TRUE(framework::create_window(app, "main", address.value(), framework::WindowAttributes{}).ok());
    framework::headless::listen(app, "main", "quick:hold", "quick");
    (void)take_calls();
  }
  if (c.show_fails) backend().failing = {"show"};

  tell(app, "quick:hold");

  EXPECT_EQ(take_calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, Tell,
    ::testing::Values(
        TellCase{"present", true, false, {"show quick", "event quick quick:hold null"}},
        TellCase{"missing", false, false, {"event main quick:hold null"}},
        TellCase{"show_fails", true, true, {"show quick", "event quick quick:hold null"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Glue, MonitorInstallsGlobalThenLocalForKeyDownAndFlagsChanged) {
  monitor(app);

  EXPECT_EQ(take_calls(), (Calls{"add_global_monitor", "add_local_monitor"}));
  EXPECT_EQ(backend().global_mask, 0x1400u);
  EXPECT_EQ(backend().local_mask, 0x1400u);
}

TEST_F(Glue, MonitorsThatCannotBeInstalledAreSaidOnceOnStandardError) {
  for (bool failing : {false, true}) {
    if (failing) backend().failing = {"monitors"};
    ::testing::internal::CaptureStderr();
    monitor(app);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, failing ? "kestrin: the Fn key has no effect: key watch: the X server's XInput is older "
                                 "than 2.1\n"
                               : "");
    take_calls();
  }
}

TEST_F(Glue, BothMonitorsFeedOneStateAndTheLocalOneHandsEventsBackUnchanged) {
  monitor(app);
  take_calls();

  global(fn_down());
  for (const framework::KeyEvent e : {flags_changed(F | caps_lock), fn_up()}) {
    const framework::KeyEvent back = local(e);
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.modifier_flags, e.modifier_flags);
  }
  EXPECT_EQ(take_calls(), Calls{"post"});  // even on the main thread: behind the queue
  backend().run_pending();

  EXPECT_EQ(take_calls(), (Calls{"show quick", "event quick quick:tap null"}));
}

// The race of a hold and a release: the hold timer's gesture is posted to the main thread, and
// the release arrives on the main thread before that post is dispatched. The page must still
// see hold, then release; also where the loop runs a post from its own thread at once.
class GestureOrder : public Glue, public ::testing::WithParamInterface<bool> {};

TEST_P(GestureOrder, AReleaseLandingBeforeTheHoldsDispatchIsDeliveredAfterIt) {
  backend().posts_run_at_once_on_main = GetParam();
  monitor(app);
  take_calls();

  local(fn_down());
  backend().wait_for_posted();  // the hold timer's work, queued, not yet dispatched
  global(fn_up());
  backend().run_pending();

  Calls calls = take_calls();
  std::erase(calls, "post");
  EXPECT_EQ(calls, (Calls{"show quick", "event quick quick:hold null", "show quick",
                          "event quick quick:release null"}));
}

INSTANTIATE_TEST_SUITE_P(Post, GestureOrder, ::testing::Values(false, true),
                         [](const auto& test) {
                           return std::string(test.param ? "runs_at_once_on_main_thread"
                                                         : "always_queued");
                         });

TEST_F(Glue, ListenTrustedAtOnceInstallsMonitorsBeforeReturning) {
  listen(app);

  EXPECT_EQ(take_calls(), (Calls{"trusted_with_prompt", "add_global_monitor", "add_local_monitor"}));
}

TEST_F(Glue, ListenNotTrustedAtPromptPostsMonitorToTheMainThread) {
  backend().trusted_with_prompt = false;

  listen(app);
  backend().wait_for_posted();
  EXPECT_EQ(take_calls(), (Calls{"trusted_with_prompt", "trusted", "post"}));
  backend().run_pending();

  EXPECT_EQ(take_calls(), (Calls{"add_global_monitor", "add_local_monitor"}));
}

TEST_F(Glue, ListenWaitingForThePermissionAsksAgainEveryTwoSeconds) {
  using std::chrono::milliseconds;
  backend().trusted_with_prompt = false;
  backend().untrusted_polls = 2;
  FakeClock clock;
  TrustChecks checks = platform_trust_checks(app);
  checks.sleep = [&clock](milliseconds d) { clock.sleep(d); };

  listen_with(std::move(checks));
  clock.wait_for_sleeps(1);
  EXPECT_EQ(clock.advance_to(milliseconds(1999)), 0u) << "asked again before 2 s";
  EXPECT_EQ(take_calls(), (Calls{"trusted_with_prompt", "trusted"}));
  EXPECT_EQ(clock.advance_to(milliseconds(2000)), 1u);
  clock.wait_for_sleeps(2);
  EXPECT_EQ(clock.advance_to(milliseconds(3999)), 1u);
  EXPECT_EQ(clock.advance_to(milliseconds(4000)), 2u);
  backend().wait_for_posted();
  backend().run_pending();

  EXPECT_EQ(take_calls(), (Calls{"trusted", "trusted", "post", "add_global_monitor",
                                 "add_local_monitor"}));
  EXPECT_EQ(clock.requested(), (std::vector<milliseconds>{milliseconds(2000), milliseconds(2000)}));
}

}  // namespace
}  // namespace kestrin::fn_key::testing
