#include "fn_key/gesture_queue.hpp"

#include <utility>

namespace kestrin::fn_key {
namespace {

// Delivers until nothing is pending. Gestures queued while one is being delivered join this
// drain instead of posting their own, so no later gesture can overtake an earlier one.
void drain(GestureQueue& queue) {
  for (;;) {
    std::string event;
    {
      std::lock_guard lock(queue.mutex);
      if (queue.pending.empty()) {
        queue.drain_posted = false;
        return;
      }
      event = std::move(queue.pending.front());
      queue.pending.pop_front();
    }
    queue.deliver(event);
  }
}

}  // namespace

void queue_gesture(const std::shared_ptr<GestureQueue>& queue, std::string_view event) {
  {
    std::lock_guard lock(queue->mutex);
    queue->pending.emplace_back(event);
    if (queue->drain_posted) return;
    queue->drain_posted = true;
  }
  // Outside the queue's lock: a post that runs the drain at once must be able to take it.
  Result<void> posted = queue->post_to_main([queue] { drain(*queue); });
  if (!posted) {
    std::lock_guard lock(queue->mutex);
    queue->pending.clear();
    queue->drain_posted = false;
  }
}

}  // namespace kestrin::fn_key
