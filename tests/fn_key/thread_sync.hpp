// Waiting on things other threads do, without any timing: a thread-safe log of told events,
// and a token that reports when the last copy of it (held by another thread) is gone.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::fn_key::testing {

class EventLog {
 public:
  void add(std::string_view event) {
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(event);
    }
    changed_.notify_all();
  }
  // Blocks until at least `n` events were logged.
  void wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return events_.size() >= n; });
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// Hand `token` to whatever another thread keeps alive; `gone` becomes ready when the last copy
// is destroyed, i.e. when that thread has let go of everything it was given.
struct ReleaseSignal {
  std::shared_ptr<std::promise<void>> promise = std::make_shared<std::promise<void>>();
  std::future<void> gone = promise->get_future();
  std::shared_ptr<void> token{nullptr, [p = promise](void*) { p->set_value(); }};
};

}  // namespace kestrin::fn_key::testing
