#include "framework/core/keys/key_dispatch.hpp"

namespace kestrin::framework::core {

bool wants(std::uint64_t mask, std::uint32_t type) { return type < 64 && ((mask >> type) & 1); }

void dispatch_key(KeyMonitors& monitors, const ObservedKey& key) {
  // By index, on a copy of each handler: a handler may add a monitor, which may move the vectors.
  if (key.own_window_focused) {
    for (std::size_t i = 0; i < monitors.local.size(); ++i) {
      if (!wants(monitors.local[i].mask, key.event.type)) continue;
      auto handler = monitors.local[i].handler;
      (void)handler(key.event);
    }
    return;
  }
  for (std::size_t i = 0; i < monitors.global.size(); ++i) {
    if (!wants(monitors.global[i].mask, key.event.type)) continue;
    auto handler = monitors.global[i].handler;
    handler(key.event);
  }
}

}  // namespace kestrin::framework::core
