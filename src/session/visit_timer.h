// The visit's one-second timer and the caller's time left. The clock marks
// a tick pending; the module handles it only at its safe points.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/waiter.h"

namespace wmbls {

// Where the ticks stand.
struct TickState {
  bool setUp = false;     // the event exists, its ticks are remembered
  bool released = false;  // remembered ticks run
  bool off = false;       // switched off by the exit
  bool pending = false;   // at most one tick waits
  bool inTick = false;    // a tick never runs inside another
  bool expired = false;   // the time is up: no tick runs any more
  double nextTickAt = 0;  // on the monotonic clock
};

struct VisitTimer {
  VisitTimer(Clock& visitClock, Waiter& visitWaiter) : clock(visitClock), waiter(visitWaiter) {}

  Clock& clock;
  Waiter& waiter;
  TickState ticks;
  // The visit is already ending after an error: the main error report (or
  // the name list's) has begun. A further error goes to the fatal report,
  // and a stop signal no longer cuts the exit short, since the exit steps
  // may be what failed.
  bool exitUnderway = false;

  // The caller's time left, counted down by each tick once the status line
  // is up; until then the ticks neither show it nor end the visit.
  int32_t minutesLeft = 0;
  int32_t secondsLeft = 0;
  bool statusLine = false;
  // Shows the time left where the status line puts it; set when the status
  // line is drawn.
  std::function<void()> showTimeLeft;
};

}  // namespace wmbls
