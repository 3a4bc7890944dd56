// The one-second visit timer and the sysop's status line on row 25.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// Start-up step 5: the event exists, ticks are remembered but not run.
void SetUpTimer(Visit& visit);
// Start-up step 13: ticks run; one held tick (never more) is counted now.
void ReleaseTimer(Visit& visit);

// A safe point: marks a due tick pending and runs it when the timer is
// released. Called between steps of the main flow, on every pass of the
// waiting and reading loops and before each character written locally.
void SafePoint(Visit& visit);

// When the next tick falls due, on the monotonic clock (one second from now
// when there is no timer), so that waits never sleep past it.
double NextTimerDeadline(Visit& visit);

// Sleeps until a local key or a caller byte may be waiting, or the next
// tick is due; then runs the safe point.
void WaitForInput(Visit& visit);

// The handler of the one-second event.
void TimerTick(Visit& visit);

// Clears both screens and draws the status line.
void DrawStatusLine(Visit& visit);

// minutes ":" seconds (two digits), filled to 9 characters.
std::string StatusTimeText(int minutes, int seconds);

}  // namespace wmbls
