// The permission gate over injected trust checks and a fake main-thread queue that the test
// drains itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "fn_key/permission_gate.hpp"
#include "thread_sync.hpp"

namespace kestrin::fn_key::testing {
namespace {

// Stands in for the event loop: posted tasks wait here until the test runs them.
class FakeMainQueue {
 public:
  explicit FakeMainQueue(bool loop_gone = false) : loop_gone_(loop_gone) {}

  Result<void> post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    ++posts_;
    if (loop_gone_) return fail("the event loop is gone");
    tasks_.push_back(std::move(task));
    posted_.notify_all();
    return success();
  }
  std::function<void()> take() {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [&] { return !tasks_.empty(); });
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  int posts() {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  int posts_ = 0;
  bool loop_gone_;
};

struct Counts {
  std::atomic<int> prompts{0}, polls{0}, monitors{0};
  std::thread::id monitor_thread;
};

TrustChecks checks_for(Counts& counts, FakeMainQueue& queue, bool trusted_at_prompt,
                       int polls_until_trusted, std::shared_ptr<void> token = nullptr) {
  return TrustChecks{
      .trusted_with_prompt = [&counts, trusted_at_prompt] {
        ++counts.prompts;
        return trusted_at_prompt;
      },
      .trusted = [&counts, polls_until_trusted, token = std::move(token)] {
        return ++counts.polls >= polls_until_trusted;
      },
      .poll_interval = std::chrono::milliseconds(1),  // keeps the test short; not checked
      .post_to_main = [&queue](std::function<void()> task) { return queue.post(std::move(task)); },
      .monitor = [&counts] {
        ++counts.monitors;
        counts.monitor_thread = std::this_thread::get_id();
      },
      .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
  };
}

TEST(PermissionGate, TrustedAtOnceInstallsMonitorsNowOnThisThreadWithoutPolling) {
  Counts counts;
  FakeMainQueue queue;

  listen_with(checks_for(counts, queue, /*trusted_at_prompt=*/true, 0));

  EXPECT_EQ(counts.prompts, 1);
  EXPECT_EQ(counts.monitors, 1);
  EXPECT_EQ(counts.monitor_thread, std::this_thread::get_id());
  EXPECT_EQ(counts.polls, 0);
  EXPECT_EQ(queue.posts(), 0);
}

class GrantedLater : public ::testing::TestWithParam<int> {};

TEST_P(GrantedLater, PollsUntilTrustedThenPostsMonitorOnceAndEnds) {
  const int polls_until_trusted = GetParam();
  Counts counts;
  FakeMainQueue queue;
  ReleaseSignal poller_done;

  listen_with(checks_for(counts, queue, false, polls_until_trusted, std::move(poller_done.token)));
  // Nothing is installed from the poller itself: only what the main thread runs counts.
  EXPECT_EQ(counts.monitors, 0);

  auto task = queue.take();
  poller_done.gone.wait();  // the polling thread let go of its checks: it has ended
  EXPECT_EQ(counts.monitors, 0);
  task();

  EXPECT_EQ(counts.monitors, 1);
  EXPECT_EQ(counts.monitor_thread, std::this_thread::get_id());
  EXPECT_EQ(counts.prompts, 1);
  EXPECT_EQ(counts.polls, polls_until_trusted);
  EXPECT_EQ(queue.posts(), 1);
  EXPECT_EQ(queue.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AfterPolls, GrantedLater, ::testing::Values(1, 2, 5));

TEST(PermissionGate, PostRefusedByAGoneLoopIsDroppedAndThePollerEnds) {
  Counts counts;
  FakeMainQueue queue(/*loop_gone=*/true);
  ReleaseSignal poller_done;

  listen_with(checks_for(counts, queue, false, 3, std::move(poller_done.token)));
  poller_done.gone.wait();

  EXPECT_EQ(queue.posts(), 1);
  EXPECT_EQ(counts.monitors, 0);
  EXPECT_EQ(counts.polls, 3);
}

}  // namespace
}  // namespace kestrin::fn_key::testing
