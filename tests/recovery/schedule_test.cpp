// The retry back-off and the crash count, with a clock the test moves by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "framework/core/recovery/recovery_schedule.hpp"

namespace kestrin::framework {
namespace {

using namespace std::chrono_literals;

struct FakeClock {
  RecoveryTime now{};
  void advance(std::chrono::milliseconds by) { now += by; }
};

Recovery with_clock(FakeClock& clock) {
  Recovery recovery;
  recovery.now = [&clock] { return clock.now; };
  return recovery;
}

TEST(RetrySchedule, WaitsGrowOneTwoFiveTenThenThirtyForGood) {
  FakeClock clock;
  Recovery recovery = with_clock(clock);
  EXPECT_FALSE(time_to_retry(recovery));
  std::vector<std::chrono::milliseconds> waits;
  for (int i = 0; i < 8; ++i) {
    waits.push_back(note_failure(recovery));
    // The attempt is due exactly after that wait, not before.
    ASSERT_EQ(time_to_retry(recovery), waits.back());
    clock.advance(waits.back() - 1ms);
    EXPECT_EQ(time_to_retry(recovery), 1ms);
    clock.advance(1ms);
    EXPECT_EQ(time_to_retry(recovery), 0ms);
  }
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 5s, 10s, 30s, 30s, 30s, 30s}));
  // Overdue stays due: zero, never negative.
  clock.advance(1h);
  EXPECT_EQ(time_to_retry(recovery), 0ms);
}

TEST(RetrySchedule, ASuccessStartsTheBackOffAgain) {
  FakeClock clock;
  Recovery recovery = with_clock(clock);
  for (int i = 0; i < 5; ++i) note_failure(recovery);
  note_success(recovery);
  EXPECT_FALSE(time_to_retry(recovery));
  EXPECT_EQ(note_failure(recovery), 1s);
  EXPECT_EQ(note_failure(recovery), 2s);
}

TEST(RetrySchedule, ReturningConnectivityMakesAPlannedAttemptDueAtOnce) {
  FakeClock clock;
  Recovery recovery = with_clock(clock);
  // Nothing planned: nothing to do when the network comes back.
  EXPECT_FALSE(note_network_returned(recovery));
  EXPECT_FALSE(time_to_retry(recovery));

  for (int i = 0; i < 6; ++i) note_failure(recovery);
  clock.advance(3s);
  ASSERT_EQ(time_to_retry(recovery), 27s);
  EXPECT_TRUE(note_network_returned(recovery));
  EXPECT_EQ(time_to_retry(recovery), 0ms);
  // If that attempt fails too, the back-off starts again from its first step.
  EXPECT_EQ(note_failure(recovery), 1s);
}

TEST(CrashCount, TheThirdCrashWithinAMinuteStopsTheReloading) {
  FakeClock clock;
  Recovery recovery = with_clock(clock);
  EXPECT_EQ(note_crash(recovery), CrashAnswer::reload);
  clock.advance(20s);
  EXPECT_EQ(note_crash(recovery), CrashAnswer::reload);
  clock.advance(39999ms);  // 59.999 s after the first
  EXPECT_EQ(note_crash(recovery), CrashAnswer::stop);
}

TEST(CrashCount, CrashesFurtherApartThanAMinuteKeepReloading) {
  FakeClock clock;
  Recovery recovery = with_clock(clock);
  EXPECT_EQ(note_crash(recovery), CrashAnswer::reload);
  clock.advance(30s);
  EXPECT_EQ(note_crash(recovery), CrashAnswer::reload);
  clock.advance(30s);  // the first is now a minute old and no longer counts
  EXPECT_EQ(note_crash(recovery), CrashAnswer::reload);
  clock.advance(31s);  // only the previous one is within the minute
  EXPECT_EQ(note_crash(recovery), CrashAnswer::reload);
  clock.advance(1s);   // three within the minute again
  EXPECT_EQ(note_crash(recovery), CrashAnswer::stop);
}

TEST(CrashCount, AfterStoppingAFurtherQuickCrashStopsAgain) {
  FakeClock clock;
  Recovery recovery = with_clock(clock);
  note_crash(recovery);
  note_crash(recovery);
  ASSERT_EQ(note_crash(recovery), CrashAnswer::stop);
  clock.advance(5s);  // the user reloaded and it crashed again at once
  EXPECT_EQ(note_crash(recovery), CrashAnswer::stop);
}

}  // namespace
}  // namespace kestrin::framework
