// Which key monitor sees which key: events that went to a window of the shell reach the local
// monitors, the others the global ones, each only for the types its mask asks for. Portable:
// the backend's key source (or any other source of the same events) feeds it.
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/backend/key_source.hpp"

namespace kestrin::framework::core {

struct GlobalMonitor {
  std::uint64_t mask = 0;
  std::function<void(const KeyEvent&)> handler;
};
struct LocalMonitor {
  std::uint64_t mask = 0;
  std::function<KeyEvent(const KeyEvent&)> handler;
};

// The monitors of one application. They stay until the application goes; the key source is
// started with the first of them.
struct KeyMonitors {
  std::vector<GlobalMonitor> global;
  std::vector<LocalMonitor> local;
  bool source_started = false;
};

bool wants(std::uint64_t mask, std::uint32_t type);

// Hands the key to every monitor that wants it, in the order they were added. A handler may add
// a monitor; one added during this key sees it too. What a local handler answers is not
// used: the source's keys are copies, and the window gets the key unchanged.
void dispatch_key(KeyMonitors& monitors, const ObservedKey& key);

}  // namespace kestrin::framework::core
