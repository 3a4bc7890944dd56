// Shared by the terminal tests: a visit in the state the start-up leaves it
// in once the timer runs.
#pragma once

#include "session/session.h"
#include "session/timer.h"
#include "terminal/status_line.h"

namespace wmbls {

// The timer running with `minutes` left and the status line drawn, as
// after the start-up; both screens cleared, cursor home.
inline void RunTimerWithStatusLine(Session& visit, int minutes) {
  visit.label.callerName = "Bobby";
  visit.label.bbsUserName = "Bob Jones";
  visit.timer.minutesLeft = minutes;
  visit.timer.secondsLeft = 0;
  visit.timer.statusLine = true;
  SetUpTimer(visit.timer);
  ReleaseTimer(visit.timer);
  DrawStatusLine(visit.line);
}

}  // namespace wmbls
