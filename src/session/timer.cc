#include "session/timer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/signals.h"
#include "session/visit_end.h"
#include "session/visit_timer.h"

namespace wmbls {

void SetUpTimer(VisitTimer& timer) {
  timer.ticks.setUp = true;
  timer.ticks.nextTickAt = timer.clock.Monotonic() + 1;
}

void ReleaseTimer(VisitTimer& timer) {
  timer.ticks.released = true;
  SafePoint(timer);
}

double NextTimerDeadline(VisitTimer& timer) {
  if (timer.ticks.setUp && !timer.ticks.off) return timer.ticks.nextTickAt;
  return timer.clock.Monotonic() + 1;
}

void SafePoint(VisitTimer& timer) {
  // A hang-up or termination signal ends the visit as a lost carrier does;
  // once an error report has begun the program is already ending, and the
  // exit steps may be what failed.
  if (StopRequested() && !timer.ticks.off && !timer.exitUnderway) throw CarrierLost{};
  if (!timer.ticks.setUp || timer.ticks.off) return;
  double now = timer.clock.Monotonic();
  if (now >= timer.ticks.nextTickAt) {
    timer.ticks.pending = true;  // however long the stretch, one tick
    while (timer.ticks.nextTickAt <= now) timer.ticks.nextTickAt += 1;
  }
  if (!timer.ticks.pending || !timer.ticks.released || timer.ticks.inTick || timer.ticks.expired)
    return;
  timer.ticks.pending = false;
  timer.ticks.inTick = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{timer.ticks.inTick};
  TimerTick(timer);
}

void WaitForInput(VisitTimer& timer) {
  timer.waiter.WaitUntil(NextTimerDeadline(timer));
  SafePoint(timer);
}

void WaitSeconds(VisitTimer& timer, double seconds) {
  double start = timer.clock.SecondsSinceMidnight();
  for (;;) {
    SafePoint(timer);
    double elapsed = std::fabs(timer.clock.SecondsSinceMidnight() - start);
    // Once a stop is requested the waiter no longer sleeps: the pause ends.
    if (elapsed >= seconds || StopRequested()) return;
    double deadline = timer.clock.Monotonic() + (seconds - elapsed);
    // Keys typed meanwhile stay waiting; they must not wake this sleep.
    timer.waiter.WaitUntil(std::min(deadline, NextTimerDeadline(timer)), false);
  }
}

void TimerTick(VisitTimer& timer) {
  // Compared before counting down, so that no count passes the smallest
  // 32-bit value; the minutes stay there, a time long up.
  if (timer.secondsLeft <= 0) {
    timer.secondsLeft = 59;
    if (timer.minutesLeft > INT32_MIN) --timer.minutesLeft;
  } else {
    --timer.secondsLeft;
  }
  if (!timer.statusLine) return;
  if (timer.showTimeLeft) timer.showTimeLeft();
  if (timer.minutesLeft < 1) {
    // The goodbye is shown by the top of the visit; no tick runs meanwhile.
    timer.ticks.expired = true;
    throw TimeUp{};
  }
}

void EndProgram(VisitTimer& timer) {
  timer.ticks.off = true;
  throw ProgramEnd{};
}

}  // namespace wmbls
