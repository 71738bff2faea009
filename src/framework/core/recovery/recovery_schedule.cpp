#include "framework/core/recovery/recovery_schedule.hpp"

#include <array>

namespace kestrin::framework {

std::chrono::seconds retry_delay(int failures_before) {
  static constexpr std::array<int, 4> steps{1, 2, 5, 10};
  if (failures_before < 0) failures_before = 0;
  if (failures_before < int(steps.size())) return std::chrono::seconds(steps[std::size_t(failures_before)]);
  return std::chrono::seconds(30);
}

std::chrono::milliseconds note_failure(Recovery& recovery) {
  std::chrono::seconds wait = retry_delay(recovery.failures);
  if (recovery.failures < 1000) ++recovery.failures;  // past the last step the count no longer matters
  recovery.retry_at = recovery.now() + wait;
  return wait;
}

void note_success(Recovery& recovery) {
  recovery.failures = 0;
  recovery.retry_at.reset();
}

bool note_network_returned(Recovery& recovery) {
  if (!recovery.retry_at) return false;
  recovery.failures = 0;
  recovery.retry_at = recovery.now();
  return true;
}

std::optional<std::chrono::milliseconds> time_to_retry(const Recovery& recovery) {
  if (!recovery.retry_at) return std::nullopt;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*recovery.retry_at - recovery.now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

CrashAnswer note_crash(Recovery& recovery) {
  RecoveryTime now = recovery.now();
  while (!recovery.crashes.empty() && now - recovery.crashes.front() >= crash_window) recovery.crashes.pop_front();
  recovery.crashes.push_back(now);
  return int(recovery.crashes.size()) >= crashes_before_stop ? CrashAnswer::stop : CrashAnswer::reload;
}

}  // namespace kestrin::framework
