// Timers on the GLib main loop: each a timeout source whose id is kept, so a pending timer can
// be removed, and every one still pending goes with its owner.
// Threads: main thread only.
#pragma once

#include <glib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace kestrin::framework::gtk {

struct Timers {
  struct Timer {
    Timers* owner = nullptr;
    std::uint64_t id = 0;
    guint source = 0;
    std::function<void()> task;
  };
  std::map<std::uint64_t, std::unique_ptr<Timer>> pending;
  std::uint64_t next_id = 1;

  Timers() = default;
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;
  ~Timers();
};

// Runs `task` once `delay` has passed, from the main loop; answers the timer's id.
std::uint64_t add_timer(Timers& timers, std::chrono::milliseconds delay, std::function<void()> task);
// Removes a pending timer; nothing once it ran or was removed.
void remove_timer(Timers& timers, std::uint64_t id);

}  // namespace kestrin::framework::gtk
