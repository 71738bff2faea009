// The accessibility-permission gate in front of the key monitors, over injected trust checks so
// it can run without the platform.
// Threads: listen_with on the main thread. The polling thread it may start calls only
// `trusted`, `sleep` and `post_to_main`.
#pragma once

#include <chrono>
#include <functional>

#include "base/result.hpp"

namespace kestrin::fn_key {

inline constexpr std::chrono::milliseconds accessibility_poll_interval{2000};

struct TrustChecks {
  std::function<bool()> trusted_with_prompt;  // asks once, showing the system's prompt
  std::function<bool()> trusted;              // asks again, silently
  std::chrono::milliseconds poll_interval = accessibility_poll_interval;
  // Queues a task to the main thread; an error once the event loop is gone.
  std::function<Result<void>(std::function<void()>)> post_to_main;
  std::function<void()> monitor;  // installs the monitors; main thread only
  // How the polling thread waits between checks (std::this_thread::sleep_for).
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Trusted at the prompting check: runs `monitor` now, on this thread. Otherwise starts one
// detached thread that asks `trusted` at once and after every `poll_interval` for as long as it
// answers false (no time limit), then posts `monitor` to the main thread once and ends. A post
// that fails is dropped: the detector stays inactive. Fatal if the thread cannot be started.
void listen_with(TrustChecks checks);

}  // namespace kestrin::fn_key
