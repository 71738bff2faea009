// post()'s queue: a task never runs on the thread that posts it, tasks run in the order posted,
// nothing is accepted or run once the queue is closed, and one task's exception costs only that
// task. Each test drives the default main context, as the shell's loop does, from the test's
// (main) thread.
#include "framework/backends/linux/task_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/backends/linux/main_thread.hpp"

namespace kestrin::framework::gtk {
namespace {

struct QueueOnDefaultContext : ::testing::Test {
  GMainContext* context = g_main_context_default();
  TaskQueue queue;  // context null: the default one
  ~QueueOnDefaultContext() override {
    close_tasks(queue);
    while (g_main_context_iteration(context, FALSE)) {
    }
  }
  // Runs the loop until nothing is ready (what the event loop does between other work).
  void run_loop() {
    while (g_main_context_iteration(context, FALSE)) {
    }
  }
};

TEST_F(QueueOnDefaultContext, a_task_posted_off_the_loop_thread_runs_on_the_loop_thread_only) {
  // Nobody iterates the context while the worker posts: it could acquire it, and must not run
  // the task there (the loop stopping at exit is such a moment).
  std::thread::id ran_on;
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    ASSERT_TRUE(post_task(queue, [&] {
      ran_on = std::this_thread::get_id();
      ran = true;
    }).ok());
    EXPECT_FALSE(ran.load()) << "the task ran inside post, on the posting thread";
  });
  worker.join();
  EXPECT_FALSE(ran.load());
  run_loop();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(QueueOnDefaultContext, tasks_run_in_the_order_posted_from_any_thread) {
  std::vector<int> order;
  ASSERT_TRUE(post_task(queue, [&] { order.push_back(1); }).ok());
  std::thread worker([&] { ASSERT_TRUE(post_task(queue, [&] { order.push_back(2); }).ok()); });
  worker.join();
  // Posted on the loop's own thread while the loop is not running: still behind the others.
  ASSERT_TRUE(post_task(queue, [&] {
    order.push_back(3);
    // Posted by a running task: after everything already queued.
    (void)post_task(queue, [&] { order.push_back(5); });
  }).ok());
  ASSERT_TRUE(post_task(queue, [&] { order.push_back(4); }).ok());
  EXPECT_TRUE(order.empty());
  run_loop();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));

  // Two posting threads at once: each one's tasks keep their order.
  constexpr int per_thread = 2000;
  std::vector<int> seen;
  auto producer = [&](int base) {
    for (int i = 0; i < per_thread; ++i) ASSERT_TRUE(post_task(queue, [&seen, v = base + i] { seen.push_back(v); }).ok());
  };
  std::thread a(producer, 0), b(producer, per_thread);
  while (seen.size() < 2 * per_thread) g_main_context_iteration(context, TRUE);
  a.join();
  b.join();
  int next_a = 0, next_b = per_thread;
  for (int v : seen) {
    if (v < per_thread) EXPECT_EQ(v, next_a++);
    else EXPECT_EQ(v, next_b++);
  }
  EXPECT_EQ(next_a, per_thread);
  EXPECT_EQ(next_b, 2 * per_thread);
}

TEST_F(QueueOnDefaultContext, a_closed_queue_refuses_posts_and_runs_nothing_that_waited) {
  bool ran = false;
  ASSERT_TRUE(post_task(queue, [&] { ran = true; }).ok());
  close_tasks(queue);
  Result<void> refused = post_task(queue, [&] { ran = true; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "the event loop is gone");
  std::thread worker([&] { EXPECT_FALSE(post_task(queue, [&] { ran = true; }).ok()); });
  worker.join();
  run_loop();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(g_main_context_pending(context)) << "the queue's source stayed behind";
}

TEST_F(QueueOnDefaultContext, a_task_that_throws_costs_only_itself_and_says_so) {
  std::vector<int> order;
  ASSERT_TRUE(post_task(queue, [&] { order.push_back(1); }).ok());
  ASSERT_TRUE(post_task(queue, [] { throw std::runtime_error("bad task"); }).ok());
  ASSERT_TRUE(post_task(queue, [&] { order.push_back(3); }).ok());
  ::testing::internal::CaptureStderr();
  run_loop();
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_EQ(written, "kestrin: a task posted to the main loop failed: bad task\n");
}

void needs_the_main_thread() { KESTRIN_REQUIRE_MAIN_THREAD(); }

TEST(MainThreadCheck, passes_on_the_main_thread_and_aborts_elsewhere_naming_the_function) {
  ASSERT_TRUE(is_main_thread());
  needs_the_main_thread();
  EXPECT_DEATH(
      {
        std::thread other(needs_the_main_thread);
        other.join();
      },
      "kestrin: needs_the_main_thread called off the main thread");
}

}  // namespace
}  // namespace kestrin::framework::gtk
