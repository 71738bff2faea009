// The accessibility-permission gate in front of the key monitors, over injected trust checks so
// it can run without the platform.
// Threads: main thread; the polls run there too, from main-loop timers.
#pragma once

#include <chrono>
#include <functional>

namespace kestrin::fn_key {

inline constexpr std::chrono::milliseconds accessibility_poll_interval{2000};

struct TrustChecks {
  std::function<bool()> trusted_with_prompt;  // asks once, showing the system's prompt
  std::function<bool()> trusted;              // asks again, silently
  std::chrono::milliseconds poll_interval = accessibility_poll_interval;
  // Runs a task on the main thread once a delay has passed (framework::post_after).
  std::function<void(std::chrono::milliseconds, std::function<void()>)> post_after;
  std::function<void()> monitor;  // installs the monitors; main thread only
};

// Trusted at the prompting check: runs `monitor` now. Otherwise asks `trusted` at once and
// after every `poll_interval` for as long as it answers false (no time limit), each later ask
// from a timer on the main loop, and runs `monitor` once it answers true. With the loop gone
// the timers never run: the detector stays inactive.
void listen_with(TrustChecks checks);

}  // namespace kestrin::fn_key
