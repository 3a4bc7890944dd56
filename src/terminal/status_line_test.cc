#include "terminal/status_line.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "session/session.h"
#include "session/timer.h"
#include "session/visit_end.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

class StatusLine : public ::testing::Test {
 protected:
  StatusLine() {
    run.OpenLine();
    LineParts& v = run.visit;
    v.label.callerName = "`4Bobby";
    v.label.bbsUserName = "Bob Jones";
    v.timer.minutesLeft = 10;
    v.timer.secondsLeft = 0;
    v.timer.statusLine = true;
    SetUpTimer(v.timer);
    ReleaseTimer(v.timer);
  }
  std::string TimeField() { return run.Row(25).substr(54, 9); }
  void Tick() {
    run.world.clock.Advance(1);
    SafePoint(run.visit.timer);
  }

  LineRig run;
};

TEST(StatusTimeText, PadsSecondsAndFillsToNineCharacters) {
  EXPECT_EQ(StatusTimeText(25, 0), "25:00    ");
  EXPECT_EQ(StatusTimeText(3, 7), "3:07     ");
  EXPECT_EQ(StatusTimeText(-1, 59), "-1:59    ");
}

TEST_F(StatusLine, DrawsTheTenPiecesInTheirColours) {
  DrawStatusLine(run.visit.line);
  std::string expected = std::string("\xDB\xB2\xB1\xB0 ") + PadField("Bobby ", 16) + "\xB3 " +
                         PadField("Bob Jones", 22) + " \xB3 Mins: " + PadField("10:00", 9) +
                         " \xB3 ^T = Chat \xB0\xB1\xB2\xDB";
  ASSERT_EQ(expected.size(), 80u);
  EXPECT_EQ(run.Row(25), expected);
  struct Span {
    int first, last, foreground;
  } spans[] = {{1, 5, 10},  {6, 21, 1},  {22, 23, 0}, {24, 45, 4}, {46, 48, 0},
               {49, 54, 4}, {55, 63, 1}, {64, 66, 0}, {67, 76, 5}, {77, 80, 10}};
  const ScreenBuffer& screen = run.world.console.Screen();
  for (const Span& span : spans) {
    for (int column = span.first; column <= span.last; ++column) {
      EXPECT_EQ(screen.At(25, column).fg, span.foreground) << "column " << column;
      EXPECT_EQ(screen.At(25, column).bg, 2) << "column " << column;
    }
  }
  // The caller only sees the screen cleared and the cursor sent home.
  EXPECT_EQ(run.Sent(), "\x1b[2J\x1b[1;1H");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(StatusLine, EachTickRedrawsTheTimeWithoutStaleDigits) {
  DrawStatusLine(run.visit.line);
  EXPECT_EQ(TimeField(), "10:00    ");
  Tick();
  EXPECT_EQ(TimeField(), "9:59     ");
  Tick();
  EXPECT_EQ(TimeField(), "9:58     ");
}

TEST_F(StatusLine, SecondsAboveFiftyNineCountDownFirst) {
  run.visit.timer.minutesLeft = 25;
  run.visit.timer.secondsLeft = 75;
  DrawStatusLine(run.visit.line);
  Tick();
  EXPECT_EQ(TimeField(), "25:74    ");
  for (int i = 0; i < 74; ++i) Tick();
  EXPECT_EQ(TimeField(), "25:00    ");
  Tick();
  EXPECT_EQ(TimeField(), "24:59    ");
}

TEST_F(StatusLine, ATickPutsTheCursorAndColoursBack) {
  DrawStatusLine(run.visit.line);
  ScreenBuffer& screen = run.world.console.Screen();
  screen.SetCursor(7, 33);
  run.visit.line.localScreen.Colours().localForeground = 14;
  run.visit.line.localScreen.Colours().localBackground = 1;
  Tick();
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorColumn(), 33);
  EXPECT_EQ(screen.Foreground(), 14);
  EXPECT_EQ(screen.Background(), 1);
}

TEST_F(StatusLine, ALongStretchCountsOneTickOnly) {
  run.world.clock.Advance(5);
  SafePoint(run.visit.timer);
  SafePoint(run.visit.timer);
  EXPECT_EQ(run.visit.timer.minutesLeft, 9);
  EXPECT_EQ(run.visit.timer.secondsLeft, 59);
}

// Counts at the ends of the 32-bit range, which only a damaged time-left
// file holds: the seconds go to 59 below 0 as always, and the minutes
// stay at the smallest count rather than pass it.
TEST_F(StatusLine, CountsAtTheEndsOfTheRangeTickWithoutOverflow) {
  const int32_t smallest = INT32_MIN;
  struct Case {
    int32_t minutes, seconds, minutesAfter, secondsAfter;
  } cases[] = {
      {25, smallest, 24, 59},
      {25, INT32_MAX, 25, INT32_MAX - 1},
      {smallest, 0, smallest, 59},
      {smallest, smallest, smallest, 59},
  };
  for (const Case& c : cases) {
    run.visit.timer.statusLine = false;  // counting only: the time cannot run out
    run.visit.timer.minutesLeft = c.minutes;
    run.visit.timer.secondsLeft = c.seconds;
    Tick();
    EXPECT_EQ(run.visit.timer.minutesLeft, c.minutesAfter) << c.minutes << ":" << c.seconds;
    EXPECT_EQ(run.visit.timer.secondsLeft, c.secondsAfter) << c.minutes << ":" << c.seconds;
  }
  // Shown, the smallest count is a time long up: the normal way out, with
  // the count still the smallest (which the way out gives the host as no
  // time at all).
  run.visit.timer.statusLine = true;
  run.visit.timer.minutesLeft = smallest;
  run.visit.timer.secondsLeft = smallest;
  EXPECT_THROW(Tick(), TimeUp);
  EXPECT_EQ(run.visit.timer.minutesLeft, smallest);
  EXPECT_EQ(run.visit.timer.secondsLeft, 59);
}

}  // namespace
}  // namespace wmbls
