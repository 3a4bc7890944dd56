// The one-second visit timer, its safe points and the waits that keep it
// running.
#pragma once

namespace wmbls {

struct VisitTimer;

// The event exists: ticks are remembered but not run yet.
void SetUpTimer(VisitTimer& timer);
// Ticks run; one held tick (never more) is counted now.
void ReleaseTimer(VisitTimer& timer);

// A safe point: marks a due tick pending and runs it when the timer is
// released. Called between steps of the main flow, on every pass of the
// waiting and reading loops and before each character written locally.
// A stop signal ends the visit here as a lost carrier does.
void SafePoint(VisitTimer& timer);

// When the next tick falls due, on the monotonic clock (one second from now
// when there is no timer), so that waits never sleep past it.
double NextTimerDeadline(VisitTimer& timer);

// Sleeps until a local key or a caller byte may be waiting, or the next
// tick is due; then runs the safe point.
void WaitForInput(VisitTimer& timer);

// Returns after `seconds` on the seconds-since-midnight clock, handling
// timer ticks meanwhile; across midnight it returns at once.
void WaitSeconds(VisitTimer& timer, double seconds);

// The handler of the one-second event: counts the time left down, has the
// status line show it and throws TimeUp when the last minute has begun.
void TimerTick(VisitTimer& timer);

}  // namespace wmbls
