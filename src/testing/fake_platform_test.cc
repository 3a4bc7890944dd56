/*
 * Checks that waits move the fake clock instead of sleeping, that a scripted silence spans several
 * waits, and that midnight changes the date.
 */
#include "testing/fake_platform.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

TEST(FakeWorld, AWaitWithATwoMinuteDeadlineReturnsAtOnceWithTheClockMoved) {
  FakeWorld world;
  double start = world.clock.Monotonic();
  double startOfDay = world.clock.SecondsSinceMidnight();
  world.WaitUntil(start + 120);
  EXPECT_DOUBLE_EQ(world.clock.Monotonic() - start, 120);
  EXPECT_DOUBLE_EQ(world.clock.SecondsSinceMidnight() - startOfDay, 120);
}

TEST(FakeWorld, ADelayedEventArrivesAfterItsSilence) {
  FakeWorld world;
  world.After(30).Key("a");
  double start = world.clock.Monotonic();
  // This wait uses up one of the 30 seconds, so the next has 29 to go and ends there, not at its
  // deadline.
  world.WaitUntil(start + 1);
  EXPECT_TRUE(world.console.keys.empty());
  world.WaitUntil(start + 100);
  ASSERT_EQ(world.console.keys.size(), 1u);
  EXPECT_DOUBLE_EQ(world.clock.Monotonic() - start, 30);
}

TEST(FakeClock, MidnightTurnsTheDate) {
  FakeClock clock;
  clock.Set(12, 31, 2026, 86399.5);
  EXPECT_EQ(clock.Today(), "12-31-2026");
  // 86399.5 + 1 passes 86400 by half a second, which is what remains in the new day.
  clock.Advance(1);
  EXPECT_EQ(clock.Today(), "01-01-2027");
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 0.5);
}

}  // namespace
}  // namespace wmbls
