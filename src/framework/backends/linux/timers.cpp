#include "framework/backends/linux/timers.hpp"

#include <utility>

#include "framework/backends/linux/c_entry.hpp"

namespace kestrin::framework::gtk {
namespace {

gboolean on_timer_due(gpointer data) {
  auto* timer = static_cast<Timers::Timer*>(data);
  Timers& timers = *timer->owner;
  // Out of the record first: the task may add or remove timers, this one included.
  std::function<void()> task = std::move(timer->task);
  timers.pending.erase(timer->id);
  guarded("a timer", [&] { task(); });
  return G_SOURCE_REMOVE;
}

}  // namespace

Timers::~Timers() {
  for (auto& [id, timer] : pending) g_source_remove(timer->source);
}

std::uint64_t add_timer(Timers& timers, std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_unique<Timers::Timer>();
  timer->owner = &timers;
  timer->id = timers.next_id++;
  timer->task = std::move(task);
  const auto interval = static_cast<guint>(delay.count() < 0 ? 0 : delay.count());
  timer->source = g_timeout_add(interval, on_timer_due, timer.get());
  const std::uint64_t id = timer->id;
  timers.pending.emplace(id, std::move(timer));
  return id;
}

void remove_timer(Timers& timers, std::uint64_t id) {
  auto found = timers.pending.find(id);
  if (found == timers.pending.end()) return;
  g_source_remove(found->second->source);
  timers.pending.erase(found);
}

}  // namespace kestrin::framework::gtk
