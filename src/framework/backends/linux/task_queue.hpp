// Tasks posted to a GLib main context from any thread, run by that context's loop in the order
// posted. A post never runs its task on the posting thread (as g_main_context_invoke does when
// the poster can acquire the context): it only queues, and the context's own thread runs it.
// Once closed (the loop is ending), the queue refuses posts, and tasks still waiting never run.
// Threads: post_task and close_tasks from any thread; tasks run on the context's loop thread.
#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

#include "base/result.hpp"

namespace kestrin::framework::gtk {

struct TaskQueue {
  GMainContext* context = nullptr;  // null: the default main context
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  bool scheduled = false;  // an idle source is attached and will run the tasks
  bool closed = false;
};

// Queues `task` behind every task posted before it; an error once the queue is closed.
Result<void> post_task(TaskQueue& queue, std::function<void()> task);

// From now on posts fail and queued tasks are dropped; the queue must outlive its idle source
// (a closed queue's source only removes itself).
void close_tasks(TaskQueue& queue);

}  // namespace kestrin::framework::gtk
