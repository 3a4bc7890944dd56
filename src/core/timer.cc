/*
 * Counts the caller's time down once a second without threads: the main flow calls SafePoint,
 * which notices a due tick and runs TimerTick. The tick changes the time left, redraws it on row
 * 25 and ends the visit when the time is up. SetUpTimer must come before ReleaseTimer, and a tick
 * that falls due between them is held. Waits use NextTimerDeadline so that they wake for the next
 * tick.
 */
#include "core/timer.h"

#include <cstdint>

#include "common/text.h"
#include "core/exit.h"
#include "core/visit.h"
#include "platform/signals.h"
#include "terminal/colour_text.h"
#include "terminal/screen_writer.h"

namespace wmbls {

void SetUpTimer(Visit& visit) {
  visit.timer.setUp = true;
  visit.timer.nextTickAt = visit.io.clock.Monotonic() + 1;
}

void ReleaseTimer(Visit& visit) {
  visit.timer.released = true;
  SafePoint(visit);
}

double NextTimerDeadline(Visit& visit) {
  if (visit.timer.setUp && !visit.timer.off) return visit.timer.nextTickAt;
  return visit.io.clock.Monotonic() + 1;
}

void SafePoint(Visit& visit) {
  // A hang-up or termination signal ends the visit as a lost carrier does;
  // under the fatal error handler the program is already ending, and the
  // exit steps may be what failed.
  if (StopRequested() && !visit.timer.off && visit.handlerInForce != ErrorHandler::kFatal)
    ExitVisit(visit);
  VisitTimer& timer = visit.timer;
  // Once the exit path has set the timer off, no more ticks run, so the exit cannot be started
  // again from here.
  if (!timer.setUp || timer.off) return;
  double now = visit.io.clock.Monotonic();
  // If a tick was due at 10 and it is now 13.5, one tick is marked and the next is due at 14; the
  // missed seconds are not counted.
  if (now >= timer.nextTickAt) {
    timer.pending = true;  // however long the stretch, one tick
    while (timer.nextTickAt <= now) timer.nextTickAt += 1;
  }
  // A tick writes text, and local writing calls SafePoint again; the flag keeps a second tick from
  // starting inside the first.
  if (!timer.pending || !timer.released || timer.inTick) return;
  timer.pending = false;
  timer.inTick = true;
  // Clears the flag in a destructor, so that it is also cleared when the tick leaves by an
  // exception.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{timer.inTick};
  TimerTick(visit);
}

void WaitForInput(Visit& visit) {
  visit.io.waiter.WaitUntil(NextTimerDeadline(visit));
  SafePoint(visit);
}

std::string StatusTimeText(int minutes, int seconds) {
  std::string secondsText = std::to_string(seconds);
  if (secondsText.size() == 1) secondsText = "0" + secondsText;
  // The fill wipes leftovers when the text gets shorter, as from 10:00 to 9:59.
  return PadField(std::to_string(minutes) + ":" + secondsText, 9);
}

void TimerTick(Visit& visit) {
  // Compared before counting down, so that no count passes the smallest
  // 32-bit value; the minutes stay there, a time long up.
  if (visit.secondsLeft <= 0) {
    // 5:00 becomes 4:59.
    visit.secondsLeft = 59;
    if (visit.minutesLeft > INT32_MIN) --visit.minutesLeft;
  } else {
    --visit.secondsLeft;
  }
  if (visit.statusLineEnabled <= 0) return;
  ScreenBuffer& screen = visit.io.console.Screen();
  // The tick can come in the middle of other output, so cursor and colour are put back after the
  // time is drawn.
  int row = screen.CursorRow(), column = screen.CursorColumn();
  screen.WriteAt(25, 55, StatusTimeText(visit.minutesLeft, visit.secondsLeft), 1, 2);
  screen.SetCursor(row, column);
  screen.SetColour(visit.localForeground, visit.localBackground);
  // Time is up as soon as the minutes reach 0, so the tick from 1:00 to 0:59 ends the visit.
  if (visit.minutesLeft < 1) {
    ShowText(visit, "`%" + std::string(kCrLf) + std::string(kCrLf));
    ShowText(visit, "`@Your time is up...." + std::string(kCrLf));
    LeaveVisit(visit);
  }
}

void DrawStatusLine(Visit& visit) {
  if (visit.remoteCaller == 1 && visit.io.serial.CarrierLost()) ExitVisit(visit);
  ClearScreen(visit);
  if (visit.statusLineEnabled <= 0) return;
  ScreenBuffer& screen = visit.io.console.Screen();
  struct Piece {
    std::string text;
    int foreground;
  };
  // The widths add up to 80 columns. The pieces before the time fill 54, which puts it at column
  // 55, where TimerTick redraws it; a change of width here must be matched there.
  const Piece pieces[] = {
      {"\xDB\xB2\xB1\xB0 ", 10},
      {PadField(PlainName(visit.callerName), 16), 1},
      {"\xB3 ", 0},
      {PadField(visit.bbsUserName, 22), 4},
      {" \xB3 ", 0},
      {"Mins: ", 4},
      {StatusTimeText(visit.minutesLeft, visit.secondsLeft), 1},
      {" \xB3 ", 0},
      {"^T = Chat ", 5},
      {"\xB0\xB1\xB2\xDB", 10},
  };
  int column = 1;
  for (const Piece& piece : pieces) {
    screen.WriteAt(25, column, piece.text, piece.foreground, 2);
    column += static_cast<int>(piece.text.size());
  }
  MoveCursor(visit, 1, 1);
  screen.SetColour(7, 0);
}

}  // namespace wmbls
