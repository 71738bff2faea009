// A clock the test moves by hand, for the threads that sleep (hold timers, the permission
// poll). A sleeper blocks until the test has moved the clock to its deadline; nothing waits on
// real time.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace kestrin::fn_key::testing {

class FakeClock {
 public:
  using ms = std::chrono::milliseconds;

  // The sleep function handed to the code under test: the sleep starts at the clock's time now.
  void sleep(ms duration) {
    std::unique_lock lock(mutex_);
    const ms deadline = now_ + duration;
    requested_.push_back(duration);
    deadlines_.push_back(deadline);
    changed_.notify_all();
    changed_.wait(lock, [&] { return now_ >= deadline; });
    ++woken_;
    changed_.notify_all();
  }

  // Blocks until `n` sleeps have been asked for since the start.
  void wait_for_sleeps(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return requested_.size() >= n; });
  }

  // Moves the clock to `t` since the start and returns once every sleeper due by then has
  // woken; the others stay asleep. Answers how many sleepers have woken so far.
  std::size_t advance_to(ms t) {
    std::unique_lock lock(mutex_);
    now_ = t;
    changed_.notify_all();
    const auto due = static_cast<std::size_t>(
        std::count_if(deadlines_.begin(), deadlines_.end(), [&](ms d) { return d <= now_; }));
    changed_.wait(lock, [&] { return woken_ >= due; });
    return woken_;
  }

  std::vector<ms> requested() {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  ms now_{0};
  std::vector<ms> requested_;
  std::vector<ms> deadlines_;
  std::size_t woken_ = 0;
};

}  // namespace kestrin::fn_key::testing
