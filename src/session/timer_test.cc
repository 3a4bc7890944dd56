#include "session/timer.h"

#include <gtest/gtest.h>

#include "session/session.h"
#include "testing/host_fixture.h"

namespace wmbls {
namespace {

TEST(VisitTimer, TicksAreHeldUntilReleasedAndThenCountOnce) {
  HostFixture host;
  VisitRun run(host);
  Visit& v = run.visit;
  v.timer.minutesLeft = 25;
  SetUpTimer(v.timer);
  run.world.clock.Advance(3);
  SafePoint(v.timer);
  SafePoint(v.timer);
  EXPECT_EQ(v.timer.secondsLeft, 0);  // held
  ReleaseTimer(v.timer);
  EXPECT_EQ(v.timer.minutesLeft, 24);
  EXPECT_EQ(v.timer.secondsLeft, 59);
  SafePoint(v.timer);
  EXPECT_EQ(v.timer.secondsLeft, 59);  // never more than one
}

}  // namespace
}  // namespace wmbls
