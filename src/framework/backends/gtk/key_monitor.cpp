// The key-event monitors on X11: one key watch for the process, its events handed to the global
// monitors when another application has the focus and to the local ones when a window of the
// shell has it.
#include "framework/api/key_monitor.hpp"

#include <vector>

#include "framework/backends/gtk/main_thread.hpp"
#include "framework/backends/gtk/x11/x11_keys.hpp"

namespace kestrin::framework {
namespace {

struct GlobalMonitor {
  std::uint64_t mask;
  std::function<void(const KeyEvent&)> handler;
};
struct LocalMonitor {
  std::uint64_t mask;
  std::function<KeyEvent(const KeyEvent&)> handler;
};
struct Monitors {
  std::vector<GlobalMonitor> global;
  std::vector<LocalMonitor> local;
  x11::KeyWatchPtr watch;
};

// Monitors stay installed until the process ends, so the record is never destroyed (and
// nothing of it runs at exit, after GTK is gone).
Monitors& monitors() {
  static auto* all = new Monitors;
  return *all;
}

bool wanted(std::uint64_t mask, std::uint32_t type) { return type < 64 && ((mask >> type) & 1); }

void dispatch(const x11::ObservedKey& key) {
  Monitors& all = monitors();
  // By index: a handler may add a monitor, which may move the vectors.
  if (key.own_window_focused) {
    for (std::size_t i = 0; i < all.local.size(); ++i) {
      if (!wanted(all.local[i].mask, key.event.type)) continue;
      auto handler = all.local[i].handler;
      // X delivers the key to the window whatever the handler answers: raw events are copies.
      (void)handler(key.event);
    }
    return;
  }
  for (std::size_t i = 0; i < all.global.size(); ++i) {
    if (!wanted(all.global[i].mask, key.event.type)) continue;
    auto handler = all.global[i].handler;
    handler(key.event);
  }
}

Result<void> ensure_watch() {
  KESTRIN_REQUIRE_MAIN_THREAD();
  Monitors& all = monitors();
  if (all.watch) return success();
  auto watch = x11::start_key_watch(dispatch);
  if (!watch) return fail(watch.error());
  all.watch = std::move(watch).value();
  return success();
}

}  // namespace

Result<void> add_global_monitor(const AppHandle&, std::uint64_t mask,
                                std::function<void(const KeyEvent&)> handler) {
  if (auto started = ensure_watch(); !started) return started;
  monitors().global.push_back({mask, std::move(handler)});
  return success();
}

Result<void> add_local_monitor(const AppHandle&, std::uint64_t mask,
                               std::function<KeyEvent(const KeyEvent&)> handler) {
  if (auto started = ensure_watch(); !started) return started;
  monitors().local.push_back({mask, std::move(handler)});
  return success();
}

bool is_process_trusted_with_prompt() { return true; }
bool is_process_trusted() { return true; }

}  // namespace kestrin::framework
