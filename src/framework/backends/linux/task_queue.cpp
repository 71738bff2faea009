#include "framework/backends/linux/task_queue.hpp"

#include <utility>

#include "framework/backends/linux/c_entry.hpp"

namespace kestrin::framework::gtk {
namespace {

// Runs the tasks queued when it starts; those posted meanwhile wait for the next turn of the
// loop, so posted work cannot starve the loop's other sources.
gboolean run_tasks(gpointer data) {
  auto& queue = *static_cast<TaskQueue*>(data);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue.mutex);
    if (queue.closed) {
      queue.scheduled = false;
      return G_SOURCE_REMOVE;
    }
    batch.swap(queue.tasks);
  }
  for (auto& task : batch) {
    guarded("a task posted to the main loop", [&] { task(); });
    std::lock_guard lock(queue.mutex);
    if (queue.closed) break;
  }
  std::lock_guard lock(queue.mutex);
  if (queue.tasks.empty() || queue.closed) {
    queue.scheduled = false;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

Result<void> post_task(TaskQueue& queue, std::function<void()> task) {
  std::lock_guard lock(queue.mutex);
  if (queue.closed) return fail("the event loop is gone");
  queue.tasks.push_back(std::move(task));
  if (!queue.scheduled) {
    queue.scheduled = true;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_tasks, &queue, nullptr);
    g_source_set_static_name(source, "kestrin posted tasks");
    g_source_attach(source, queue.context);
    g_source_unref(source);  // the context holds it until it removes itself
  }
  return success();
}

void close_tasks(TaskQueue& queue) {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue.mutex);
    queue.closed = true;
    dropped.swap(queue.tasks);
  }
  // Destroyed outside the lock: a task's captures may post (and be refused) as they go.
}

}  // namespace kestrin::framework::gtk
