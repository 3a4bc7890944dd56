#include "session/timer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/signals.h"
#include "session/session.h"

namespace wmbls {

void SetUpTimer(Session& visit) {
  visit.timer.setUp = true;
  visit.timer.nextTickAt = visit.io.clock.Monotonic() + 1;
}

void ReleaseTimer(Session& visit) {
  visit.timer.released = true;
  SafePoint(visit);
}

double NextTimerDeadline(Session& visit) {
  if (visit.timer.setUp && !visit.timer.off) return visit.timer.nextTickAt;
  return visit.io.clock.Monotonic() + 1;
}

void SafePoint(Session& visit) {
  // A hang-up or termination signal ends the visit as a lost carrier does;
  // under the fatal error handler the program is already ending, and the
  // exit steps may be what failed.
  if (StopRequested() && !visit.timer.off && visit.handlerInForce != ErrorHandler::kFatal)
    throw CarrierLost{};
  VisitTimer& timer = visit.timer;
  if (!timer.setUp || timer.off) return;
  double now = visit.io.clock.Monotonic();
  if (now >= timer.nextTickAt) {
    timer.pending = true;  // however long the stretch, one tick
    while (timer.nextTickAt <= now) timer.nextTickAt += 1;
  }
  if (!timer.pending || !timer.released || timer.inTick || timer.expired) return;
  timer.pending = false;
  timer.inTick = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{timer.inTick};
  TimerTick(visit);
}

void WaitForInput(Session& visit) {
  visit.io.waiter.WaitUntil(NextTimerDeadline(visit));
  SafePoint(visit);
}

void WaitSeconds(Session& visit, double seconds) {
  double start = visit.io.clock.SecondsSinceMidnight();
  for (;;) {
    SafePoint(visit);
    double elapsed = std::fabs(visit.io.clock.SecondsSinceMidnight() - start);
    // Once a stop is requested the waiter no longer sleeps: the pause ends.
    if (elapsed >= seconds || StopRequested()) return;
    double deadline = visit.io.clock.Monotonic() + (seconds - elapsed);
    // Keys typed meanwhile stay waiting; they must not wake this sleep.
    visit.io.waiter.WaitUntil(std::min(deadline, NextTimerDeadline(visit)), false);
  }
}

void TimerTick(Session& visit) {
  // Compared before counting down, so that no count passes the smallest
  // 32-bit value; the minutes stay there, a time long up.
  if (visit.timer.secondsLeft <= 0) {
    visit.timer.secondsLeft = 59;
    if (visit.timer.minutesLeft > INT32_MIN) --visit.timer.minutesLeft;
  } else {
    --visit.timer.secondsLeft;
  }
  if (!visit.timer.statusLine) return;
  if (visit.timer.showTimeLeft) visit.timer.showTimeLeft();
  if (visit.timer.minutesLeft < 1) {
    // The goodbye is shown by the top of the visit; no tick runs meanwhile.
    visit.timer.expired = true;
    throw TimeUp{};
  }
}

}  // namespace wmbls
