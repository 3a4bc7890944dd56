// A caller who stops reading: the output waits with the timer running, and
// a line that takes nothing for two minutes is a lost carrier.
#include <gtest/gtest.h>

#include <cstdint>

#include "program/visit.h"
#include "session/line_output.h"
#include "terminal/colour_text.h"
#include "testing/host/host_fixture.h"

namespace wmbls {
namespace {

class StalledLine : public ::testing::Test {
 protected:
  std::string TimeLeft() { return host.Read(host.hostDir + "TimeLeft.0"); }
  char InsideMarker() { return host.PlayerBytes(1)[48]; }
  int SecondsLeft(const VisitRun& run) {
    return run.visit.timer.minutesLeft * 60 + run.visit.timer.secondsLeft;
  }
  // At the title screen the caller stops reading; their key moves on to
  // the hallway, whose text the line then holds back.
  void StallAfterTheTitle(VisitRun& run) {
    run.world
        .Do([&] {
          run.world.serial.room = 0;
          stalledAt = run.world.clock.Monotonic();
          secondsAtStall = SecondsLeft(run);
        })
        .Caller("x");
  }

  HostFixture host;
  double stalledAt = 0;
  int secondsAtStall = 0;
};

TEST_F(StalledLine, TwoMinutesWithoutAByteTakenAreALostCarrier) {
  std::string timeLeft = TimeLeft();
  VisitRun run(host);
  StallAfterTheTitle(run);
  run.Run();
  double stalled = run.world.clock.Monotonic() - stalledAt;
  EXPECT_GE(stalled, kStalledLineSeconds);
  EXPECT_LT(stalled, kStalledLineSeconds + 2);
  // The timer ran all the while.
  EXPECT_NEAR(secondsAtStall - SecondsLeft(run), kStalledLineSeconds, 2);
  // Ended as a lost carrier ends: record saved, time left not written.
  EXPECT_EQ(InsideMarker(), ' ');
  EXPECT_EQ(TimeLeft(), timeLeft);
  EXPECT_EQ(run.world.serial.closeCount, 1);
}

TEST_F(StalledLine, TheTimeLimitEndsAVisitWhoseLineTakesNothing) {
  host.WriteTimeLeft("1\r\n30\r\n");
  VisitRun run(host);
  StallAfterTheTitle(run);
  run.Run();
  // The last minute begins 31 ticks on; the goodbye does not wait again.
  EXPECT_LT(run.world.clock.Monotonic() - stalledAt, 33);
  EXPECT_EQ(TimeLeft(), " 0 \r\n 59 \r\n");
  EXPECT_EQ(InsideMarker(), ' ');
  EXPECT_EQ(run.world.serial.closeCount, 1);
  EXPECT_EQ(run.Sent().find(ConvertColourCodes("`@Your time is up....")), std::string::npos);
}

TEST_F(StalledLine, ALineThatTakesBytesNowAndThenIsNotLost) {
  VisitRun run(host);
  StallAfterTheTitle(run);
  // A trickle: a few bytes every 100 seconds, then the caller reads again.
  for (int i = 0; i < 3; ++i) run.world.After(100).Do([&] { run.world.serial.room = 5; });
  run.world.After(100).Do([&] { run.world.serial.room = SIZE_MAX; }).Caller("*");
  run.Run();
  EXPECT_GE(run.world.clock.Monotonic() - stalledAt, 400);
  // Left the normal way: the time left written back.
  EXPECT_EQ(TimeLeft().substr(0, 4), " 18 ");
  EXPECT_EQ(InsideMarker(), ' ');
}

}  // namespace
}  // namespace wmbls
