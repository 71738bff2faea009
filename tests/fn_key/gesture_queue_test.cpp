// The gesture queue over a main-thread queue the test drains itself: gestures reach the panel in
// the order they were queued, whichever thread queued them and however the loop runs posts.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fn_key/gesture_queue.hpp"

namespace kestrin::fn_key::testing {
namespace {

using Events = std::vector<std::string>;

// Stands in for the event loop; the test thread plays the main thread.
struct Loop {
  std::deque<std::function<void()>> tasks;
  int posts = 0;
  bool runs_own_thread_posts_at_once = false;
  bool gone = false;
  std::thread::id main = std::this_thread::get_id();
  Events delivered;

  std::shared_ptr<GestureQueue> queue() {
    auto q = std::make_shared<GestureQueue>();
    q->post_to_main = [this](std::function<void()> task) -> Result<void> {
      ++posts;
      if (gone) return fail("the event loop is gone");
      if (runs_own_thread_posts_at_once && std::this_thread::get_id() == main) {
        task();
      } else {
        tasks.push_back(std::move(task));
      }
      return success();
    };
    q->deliver = [this](std::string_view e) {
      EXPECT_EQ(std::this_thread::get_id(), main);
      delivered.emplace_back(e);
    };
    return q;
  }
  void run() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
};

class Order : public ::testing::TestWithParam<bool> {};

TEST_P(Order, AGestureFromAnotherThreadStaysAheadOfOneQueuedAfterItOnTheMainThread) {
  Loop loop;
  loop.runs_own_thread_posts_at_once = GetParam();
  auto queue = loop.queue();

  std::thread timer([&] { queue_gesture(queue, "quick:hold"); });
  timer.join();
  queue_gesture(queue, "quick:release");  // before the hold's post is dispatched
  EXPECT_TRUE(loop.delivered.empty());
  loop.run();

  EXPECT_EQ(loop.delivered, (Events{"quick:hold", "quick:release"}));
  EXPECT_EQ(loop.posts, 1);  // the release joined the drain already on its way
}

TEST_P(Order, AGestureQueuedWhileOneIsBeingDeliveredFollowsItInTheSameDrain) {
  Loop loop;
  loop.runs_own_thread_posts_at_once = GetParam();
  auto queue = loop.queue();
  auto deliver = queue->deliver;
  queue->deliver = [&](std::string_view e) {
    deliver(e);
    if (e == "quick:hold") queue_gesture(queue, "quick:cancel");
  };

  queue_gesture(queue, "quick:hold");
  loop.run();
  queue_gesture(queue, "quick:tap");  // after the drain ended, a new one is posted
  loop.run();

  EXPECT_EQ(loop.delivered, (Events{"quick:hold", "quick:cancel", "quick:tap"}));
  EXPECT_EQ(loop.posts, 2);
}

INSTANTIATE_TEST_SUITE_P(Post, Order, ::testing::Values(false, true), [](const auto& case_info) {
  return std::string(case_info.param ? "runs_at_once_on_main_thread" : "always_queued");
});

TEST(GestureQueue, AFailedPostDropsWhatWasPendingAndTheNextGesturePostsAgain) {
  Loop loop;
  auto queue = loop.queue();
  loop.gone = true;
  queue_gesture(queue, "quick:hold");
  loop.gone = false;
  queue_gesture(queue, "quick:release");
  loop.run();

  EXPECT_EQ(loop.delivered, Events{"quick:release"});
  EXPECT_EQ(loop.posts, 2);
}

}  // namespace
}  // namespace kestrin::fn_key::testing
