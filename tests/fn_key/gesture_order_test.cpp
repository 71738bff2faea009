// The ordering fault of gestures, on the headless backend: a gesture told from a timer thread
// has its show and its event queued to the main loop, while one told on the main thread acts at
// once; told directly, a later gesture overtakes an earlier one. Through the gesture queue the
// page sees them in the order they were made, whether the panel was hidden (its events then wait
// until it is shown) or not, and however the loop runs posts from its own thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fn_key/gesture_queue.hpp"
#include "fn_key/tell.hpp"
#include "framework/backends/headless/headless.hpp"

namespace kestrin::fn_key::testing {
namespace {

using Calls = std::vector<std::string>;
using framework::headless::Headless;

struct Panel {
  framework::AppHandle app = framework::headless::make_app();
  Headless& backend = framework::headless::backend_of(app);

  explicit Panel(bool visible) {
    framework::WindowAttributes attributes;
    attributes.visible = visible;
    auto address = url::parse("https://h.example/quick");
    EXPECT_TRUE(framework::create_window(app, "quick", address.value(), attributes).ok());
    for (const char* event : {"quick:hold", "quick:release"}) framework::headless::listen(app, "quick", event);
    (void)backend.take_log();
  }
  ~Panel() { framework::headless::close(app); }

  // The gestures the page saw, in order.
  Calls seen() {
    Calls events;
    for (const std::string& step : backend.take_log()) {
      if (step.starts_with("event quick ")) events.push_back(step.substr(12, step.rfind(' ') - 12));
    }
    return events;
  }

  // The gesture queue as monitor() wires it.
  std::shared_ptr<GestureQueue> queue() {
    auto q = std::make_shared<GestureQueue>();
    q->post_to_main = [app = app](std::function<void()> task) { return framework::post(app, std::move(task)); };
    q->deliver = [app = app](std::string_view event) { tell(app, event); };
    return q;
  }
};

struct Case {
  const char* name;
  bool visible;
  bool posts_run_at_once;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TwoThreads : public ::testing::TestWithParam<Case> {};

// The fault itself, so that a change that lost the queuing off the main thread (and with it
// this model of the loop) shows here.
TEST_P(TwoThreads, ToldDirectlyAReleaseOnTheMainThreadOvertakesAHoldFromATimerThread) {
  Panel panel(GetParam().visible);
  panel.backend.posts_run_at_once_on_main = GetParam().posts_run_at_once;

  std::thread timer([&] { tell(panel.app, "quick:hold"); });
  timer.join();
  tell(panel.app, "quick:release");
  panel.backend.run_pending();

  EXPECT_EQ(panel.seen(), (Calls{"quick:release", "quick:hold"}));
}

TEST_P(TwoThreads, ThroughTheGestureQueueThePageSeesHoldThenRelease) {
  Panel panel(GetParam().visible);
  panel.backend.posts_run_at_once_on_main = GetParam().posts_run_at_once;
  auto queue = panel.queue();

  std::thread timer([&] { queue_gesture(queue, "quick:hold"); });
  timer.join();
  queue_gesture(queue, "quick:release");  // before the hold's post is dispatched
  EXPECT_EQ(panel.seen(), Calls{});
  panel.backend.run_pending();

  EXPECT_EQ(panel.seen(), (Calls{"quick:hold", "quick:release"}));
  EXPECT_TRUE(panel.backend.pages["quick"].visible);
}

// Shown from hidden, the page gets the events sent meanwhile only once the loop is idle, and in
// the order sent, so it handles them visible.
TEST(HeldScripts, EventsForAPanelBeingShownWaitForTheIdleLoopAndKeepTheirOrder) {
  Panel panel(false);
  tell(panel.app, "quick:hold");
  tell(panel.app, "quick:release");
  EXPECT_EQ(panel.seen(), Calls{});
  EXPECT_TRUE(panel.backend.pages["quick"].visible);

  panel.backend.run_pending();
  EXPECT_EQ(panel.seen(), (Calls{"quick:hold", "quick:release"}));

  // Visible now: the next event goes straight to the page.
  tell(panel.app, "quick:hold");
  EXPECT_EQ(panel.seen(), Calls{"quick:hold"});
}

INSTANTIATE_TEST_SUITE_P(Panel, TwoThreads,
                         ::testing::Values(Case{"visible_always_queued", true, false},
                                           Case{"visible_runs_at_once_on_main_thread", true, true},
                                           Case{"hidden_always_queued", false, false},
                                           Case{"hidden_runs_at_once_on_main_thread", false, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kestrin::fn_key::testing
