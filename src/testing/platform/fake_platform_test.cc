/*
 * Checks the fakes that other tests rely on: a wait moves the clock instead of sleeping, a
 * scripted event arrives after its delay, caller input is read in linear time, and the date turns
 * at midnight. Each test builds its own fake, so no state passes between them.
 */
#include "testing/platform/fake_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
  world.WaitUntil(start + 1);
  EXPECT_TRUE(world.console.keys.empty());
  // The silence is counted from the first wait, so this one ends at start + 30, when the key
  // arrives, and not at its deadline of start + 100.
  world.WaitUntil(start + 100);
  ASSERT_EQ(world.console.keys.size(), 1u);
  EXPECT_DOUBLE_EQ(world.clock.Monotonic() - start, 30);
}

// Two megabytes from the caller read byte by byte, in order and in well
// under a second (taking each byte off the front of the text needs half a
// minute).
TEST(FakeSerial, ReadingIsLinear) {
  FakeSerial serial;
  serial.OpenPort(LineSettings{.port = 1, .useFossil = 1});
  std::string text;
  for (size_t i = 0; i < (2u << 20); ++i) text += static_cast<char>('a' + i % 26);
  serial.input = text;
  auto start = std::chrono::steady_clock::now();
  std::string read;
  while (serial.CharWaiting()) read += static_cast<char>(serial.ReadChar());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(read == text);
  // Reading the last byte must empty the input without counting as a flush: flushCount is 1 after
  // the single FlushInput below.
  EXPECT_TRUE(serial.input.empty());
  EXPECT_LT(seconds, 5.0);
  serial.input = "xy";
  EXPECT_EQ(serial.ReadChar(), 'x');
  serial.FlushInput();
  EXPECT_FALSE(serial.CharWaiting());
  EXPECT_EQ(serial.flushCount, 1);
}

TEST(FakeClock, MidnightTurnsTheDate) {
  FakeClock clock;
  clock.Set(12, 31, 2026, 86399.5);
  EXPECT_EQ(clock.Today(), "12-31-2026");
  // 86399.5 + 1 is 86400.5, half a second past a day's 86400, so day, month and year all roll
  // over.
  clock.Advance(1);
  EXPECT_EQ(clock.Today(), "01-01-2027");
  EXPECT_DOUBLE_EQ(clock.SecondsSinceMidnight(), 0.5);
}

}  // namespace
}  // namespace wmbls
