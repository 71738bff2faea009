// When a window whose page was lost loads it again: the back-off between attempts to reach an
// unreachable site, and the count of web-process crashes after which reloading stops.
// Pure logic with the clock handed in; no platform type.
//
// Threads: a Recovery belongs to one window and is used on the thread that owns that window.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace kestrin::framework {

using RecoveryClock = std::chrono::steady_clock;
using RecoveryTime = RecoveryClock::time_point;

// The waits between attempts: 1, 2, 5, 10 s, then 30 s for good.
std::chrono::seconds retry_delay(int failures_before);

// Crashes within this span count together; the third one stops the reloading.
inline constexpr std::chrono::seconds crash_window{60};
inline constexpr int crashes_before_stop = 3;

struct Recovery {
  std::function<RecoveryTime()> now = [] { return RecoveryClock::now(); };
  int failures = 0;                    // failed loads in a row
  std::optional<RecoveryTime> retry_at;  // when the next attempt is due; none: no attempt planned
  std::deque<RecoveryTime> crashes;      // within the last crash_window
};

// A load failed: the next attempt is planned after the next step of the back-off. Answers the
// wait until it.
std::chrono::milliseconds note_failure(Recovery& recovery);

// The site answered: no attempt is planned and the back-off starts again from its first step.
void note_success(Recovery& recovery);

// Connectivity came back: a planned attempt is due at once, and the back-off starts again.
// Answers whether an attempt was planned.
bool note_network_returned(Recovery& recovery);

// The wait until the planned attempt (zero once it is due), or none when none is planned.
std::optional<std::chrono::milliseconds> time_to_retry(const Recovery& recovery);

// The page was lost with its web process. reload: load it again at once; stop: this is the
// crashes_before_stop-th crash within crash_window, leave it to the user.
enum class CrashAnswer { reload, stop };
CrashAnswer note_crash(Recovery& recovery);

}  // namespace kestrin::framework
