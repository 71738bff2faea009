// tell, monitor and listen over the stand-in framework: what reaches the window and the page,
// in which order, and how the monitors are installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_framework.hpp"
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
    [](const auto& info) { return std::string(info.param.name); });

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

  EXPECT_EQ(fake().take_calls(), (Calls{"show quick", "emit quick quick:tap null"}));
}

TEST_F(Glue, RealHoldTimerTellsHoldThroughTheFrameworkThenFnUpReleases) {
  monitor(app);
  fake().take_calls();

  local(fn_down());
  fake().wait_for_calls(2);  // the timer thread's show and emit
  global(fn_up());

  EXPECT_EQ(fake().take_calls(), (Calls{"show quick", "emit quick quick:hold null", "show quick",
                                        "emit quick quick:release null"}));
}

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

}  // namespace
}  // namespace kestrin::fn_key::testing
