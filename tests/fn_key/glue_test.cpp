// tell, monitor and listen over the framework's core on the headless backend: what reaches the
// window and the page, in which order, and how the monitors are installed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

  // A key that went to another application, or to a window of the shell, as the key source
  // reports it.
  void global(const framework::KeyEvent& e) { backend().keys.feed({e, false}); }
  void local(const framework::KeyEvent& e) { backend().keys.feed({e, true}); }
  framework::core::KeyMonitors& monitors() { return app.state->key_monitors; }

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

TEST_F(Glue, MonitorStartsTheKeySourceOnceAndAddsGlobalThenLocalForKeyDownAndFlagsChanged) {
  monitor(app);

  EXPECT_EQ(take_calls(), (Calls{"watch keys"}));
  ASSERT_EQ(monitors().global.size(), 1u);
  ASSERT_EQ(monitors().local.size(), 1u);
  EXPECT_EQ(monitors().global[0].mask, 0x1400u);
  EXPECT_EQ(monitors().local[0].mask, 0x1400u);
}

TEST_F(Glue, AKeySourceThatCannotStartIsSaidOnceOnStandardErrorAndAddsNoMonitor) {
  backend().failing = {"keys"};
  ::testing::internal::CaptureStderr();
  monitor(app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kestrin: the Fn key has no effect: key watch: the X server's XInput is older than 2.1\n");
  EXPECT_TRUE(monitors().global.empty());
  EXPECT_TRUE(monitors().local.empty());
}

TEST_F(Glue, BothMonitorsFeedOneStateAndTheLocalOneHandsEventsBackUnchanged) {
  monitor(app);
  take_calls();

  global(fn_down());
  for (const framework::KeyEvent e : {flags_changed(F | caps_lock), fn_up()}) {
    const framework::KeyEvent back = monitors().local[0].handler(e);
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.modifier_flags, e.modifier_flags);
  }
  EXPECT_EQ(take_calls(), Calls{"post"});  // even on the main thread: behind the queue
  backend().run_pending();

  EXPECT_EQ(take_calls(), (Calls{"show quick", "event quick quick:tap null"}));
}

// The keys as the source reports them, through the core's dispatch and the detector, to the
// page: the Fn role's press and release make the gestures, wherever the focus is; another key
// or modifier cancels a hold; the hold timer runs on the backend's clock.
struct KeysCase {
  const char* name;
  // "down"/"up": Fn to another application; "local down"/"local up": to a window of the shell;
  // "letter", "shift": another key while Fn is down; "wait <ms>": the clock moves.
  std::vector<std::string> steps;
  std::vector<std::string> seen;
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class Keys : public Glue, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(Keys, ReachThePageAsTheseGestures) {
  monitor(app);
  take_calls();
  for (const std::string& step : GetParam().steps) {
    if (step == "down") global(fn_down());
    if (step == "up") global(fn_up());
    if (step == "local down") local(fn_down());
    if (step == "local up") local(fn_up());
    if (step == "letter") global(key_down(F));
    if (step == "shift") global(flags_changed(F | shift));
    if (step.starts_with("wait ")) backend().advance(std::chrono::milliseconds(std::stoi(step.substr(5))));
    backend().run_pending();
  }
  std::vector<std::string> seen;
  for (const std::string& call : take_calls()) {
    if (call.starts_with("event quick ")) seen.push_back(call.substr(12, call.rfind(' ') - 12));
  }
  EXPECT_EQ(seen, GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Fn, Keys,
    ::testing::Values(
        KeysCase{"tap", {"down", "wait 100", "up", "wait 1000"}, {"quick:tap"}},
        KeysCase{"tap_in_a_window_of_the_shell", {"local down", "wait 100", "local up"}, {"quick:tap"}},
        KeysCase{"pressed_in_a_window_released_elsewhere", {"local down", "wait 300", "up"},
                 {"quick:hold", "quick:release"}},
        KeysCase{"hold_then_release", {"down", "wait 1000", "up"}, {"quick:hold", "quick:release"}},
        KeysCase{"a_letter_cancels_a_hold", {"down", "wait 300", "letter", "letter", "up"},
                 {"quick:hold", "quick:cancel"}},
        KeysCase{"shift_cancels_a_hold", {"down", "wait 300", "shift", "up"}, {"quick:hold", "quick:cancel"}},
        KeysCase{"a_letter_before_the_threshold_leaves_nothing", {"down", "letter", "wait 1000", "up"}, {}},
        KeysCase{"a_letter_while_fn_is_up_says_nothing", {"letter", "wait 1000"}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The race of a hold and a release: the hold timer's gesture is posted to the main thread, and
// the release arrives on the main thread before that post is dispatched. The page must still
// see hold, then release; also where the loop runs a post from its own thread at once.
class GestureOrder : public Glue, public ::testing::WithParamInterface<bool> {};

TEST_P(GestureOrder, AReleaseLandingBeforeTheHoldsDispatchIsDeliveredAfterIt) {
  backend().posts_run_at_once_on_main = GetParam();
  monitor(app);
  take_calls();

  local(fn_down());
  backend().advance(std::chrono::milliseconds(250));  // the hold timer's work, told, not yet dispatched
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

  EXPECT_EQ(take_calls(), (Calls{"trusted_with_prompt", "watch keys"}));
}

TEST_F(Glue, ListenWaitingForThePermissionAsksAgainEveryTwoSecondsOnTheMainLoop) {
  using std::chrono::milliseconds;
  backend().keys.answer_with_prompt = false;
  backend().keys.untrusted_polls = 2;

  listen(app);
  EXPECT_EQ(take_calls(), (Calls{"trusted_with_prompt", "trusted"}));
  backend().advance(milliseconds(1999));
  EXPECT_EQ(take_calls(), Calls{}) << "asked again before 2 s";
  backend().advance(milliseconds(1));
  EXPECT_EQ(take_calls(), Calls{"trusted"});
  backend().advance(milliseconds(1999));
  EXPECT_EQ(take_calls(), Calls{});
  backend().advance(milliseconds(1));

  EXPECT_EQ(take_calls(), (Calls{"trusted", "watch keys"}));
  EXPECT_EQ(monitors().global.size(), 1u);
  EXPECT_TRUE(backend().clock.timers.empty());
}

}  // namespace
}  // namespace kestrin::fn_key::testing
