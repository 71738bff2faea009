// The gesture queue: every gesture the detector produces reaches the quick panel through one
// FIFO drained on the main thread, whichever thread produced it. A hold told from another thread
// and a release told on the main thread a moment later therefore arrive as hold, then release,
// however the main loop schedules them.
// Threads: queue_gesture from any thread (the detector calls it with FnState's lock held; it
// takes only the queue's own mutex). The drain it posts runs `deliver` on the main thread, with
// no lock held.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kestrin::fn_key {

struct GestureQueue {
  // Runs a task on the main thread after the tasks posted before it; an error once the loop
  // is gone.
  std::function<Result<void>(std::function<void()>)> post_to_main;
  // Shows the panel and sends the gesture to its page (tell); main thread only.
  std::function<void(std::string_view event)> deliver;

  std::mutex mutex;
  std::deque<std::string> pending;  // produced, not yet delivered, oldest first
  bool drain_posted = false;        // a drain is on its way and will see what is pending
};

// Appends `event` behind every gesture queued before it and posts a drain unless one is already
// on its way. Order holds even when the post runs the drain at once on the calling thread.
// A post that fails drops the pending gestures: with the loop gone nobody can see them.
void queue_gesture(const std::shared_ptr<GestureQueue>& queue, std::string_view event);

}  // namespace kestrin::fn_key
