#include "session/timer.h"

#include <gtest/gtest.h>

#include <csignal>

#include "platform/signals.h"
#include "session/session.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

TEST(VisitTimer, TicksAreHeldUntilReleasedAndThenCountOnce) {
  LineRig run;
  LineParts& v = run.visit;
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

// A stop signal ends the visit at the next safe point as a lost line does,
// unless the visit is already ending: the exit has switched the timer off,
// or an error report has begun, whose own steps may be what fails.
TEST(VisitTimer, AStopSignalEndsTheVisitUnlessItIsEndingAlready) {
  struct Case {
    const char* name;
    bool timerOff, exitUnderway, cutShort;
  } cases[] = {
      {"running", false, false, true},
      {"exit under way", true, false, false},
      {"error report begun", false, true, false},
  };
  InstallStopSignals();
  std::raise(SIGTERM);
  for (const Case& c : cases) {
    LineRig run;
    run.visit.timer.ticks.off = c.timerOff;
    run.visit.timer.exitUnderway = c.exitUnderway;
    if (c.cutShort) {
      EXPECT_THROW(SafePoint(run.visit.timer), CarrierLost) << c.name;
    } else {
      EXPECT_NO_THROW(SafePoint(run.visit.timer)) << c.name;
    }
  }
  ClearStopRequest();
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGPIPE}) std::signal(signal, SIG_DFL);
}

}  // namespace
}  // namespace wmbls
