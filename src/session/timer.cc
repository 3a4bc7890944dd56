#include "session/timer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/signals.h"
#include "session/session.h"

namespace wmbls {

void SetUpTimer(VisitTimer& timer) {
  timer.setUp = true;
  timer.nextTickAt = timer.clock.Monotonic() + 1;
}

void ReleaseTimer(VisitTimer& timer) {
  timer.released = true;
  SafePoint(timer);
}

double NextTimerDeadline(VisitTimer& timer) {
  if (timer.setUp && !timer.off) return timer.nextTickAt;
  return timer.clock.Monotonic() + 1;
}

void SafePoint(VisitTimer& timer) {
  // A hang-up or termination signal ends the visit as a lost carrier does;
  // once an error report has begun the program is already ending, and the
  // exit steps may be what failed.
  if (StopRequested() && !timer.off && !timer.exitUnderway) throw CarrierLost{};
  if (!timer.setUp || timer.off) return;
  double now = timer.clock.Monotonic();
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
    timer.expired = true;
    throw TimeUp{};
  }
}

void EndProgram(VisitTimer& timer) {
  timer.off = true;
  throw ProgramEnd{};
}

}  // namespace wmbls
