#include "terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "session/session.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/terminal_test_support.h"
#include "session/visit_end.h"
#include "testing/platform/disk_rig.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

const std::string kEsc = "\x1b";
const std::string kStatus = "status line standing on row 25";

class ScreenWriter : public ::testing::Test {
 protected:
  ScreenWriter() {
    run.OpenLine();
    Screen().WriteAt(25, 1, kStatus, 10, 2);
  }
  ScreenBuffer& Screen() { return run.world.console.Screen(); }
  void ExpectStatusLineStands() { EXPECT_EQ(run.Row(25).substr(0, kStatus.size()), kStatus); }

  LineRig run;
  LineParts& visit = run.visit;
};

// What the local interpreter makes of the texts, each shown by ShowText on
// a fresh screen (cursor home, light grey on black, no colour seen yet).
TEST_F(ScreenWriter, InterpretsTheSequences) {
  struct Case {
    std::vector<std::string> texts;
    int row, column;       // the cursor afterwards
    int fg, bg;            // the screen's colours afterwards
    int localFg, localBg;  // what the visit recorded
  } cases[] = {
      {{kEsc + "[1;37;41m"}, 1, 1, 15, 4, 15, 4},
      // Intensity alone takes the codes of the last sequence.
      {{kEsc + "[0;32;40m", kEsc + "[1m"}, 1, 1, 10, 0, 10, 0},
      // No intensity ever given: a black foreground, background unchanged.
      {{kEsc + "[33m"}, 1, 1, 0, 0, 0, 0},
      {{kEsc + "[44m", kEsc + "[33m"}, 1, 1, 0, 1, 0, 1},
      // Three parameters at the most: the 44 is ignored.
      {{kEsc + "[42m", kEsc + "[0;1;33;44m"}, 1, 1, 14, 2, 14, 2},
      {{kEsc + "[1;37;41m", kEsc + "[39m"}, 1, 1, 0, 4, 0, 4},
      {{kEsc + "[1;37;41m", kEsc + "[49m"}, 1, 1, 15, 0, 15, 0},
      {{kEsc + "[0;31m", kEsc + "[1;34m"}, 1, 1, 9, 0, 9, 0},
      // With a background given, intensity does not bring the last codes.
      {{kEsc + "[0;32;40m", kEsc + "[1;44m"}, 1, 1, 2, 1, 2, 1},
      // An ESC inside a sequence starts a new one.
      {{kEsc + "[0;3" + kEsc + "[1;37;41m"}, 1, 1, 15, 4, 15, 4},
      // Upper-case M is no colour sequence; lower-case j no clear.
      {{kEsc + "[1;37;41M", "ab" + kEsc + "[2j"}, 1, 3, 7, 0, 7, 0},
      // Cursor movement reads one digit only; D needs column 3 or more.
      {{"abc" + kEsc + "[12C"}, 1, 5, 7, 0, 7, 0},
      {{"abc" + kEsc + "[C"}, 1, 4, 7, 0, 7, 0},
      {{"abc" + kEsc + "[2D"}, 1, 2, 7, 0, 7, 0},
      {{"abcde" + kEsc + "[5D"}, 1, 1, 7, 0, 7, 0},
      {{"abcdefgh" + kEsc + "[9D"}, 1, 1, 7, 0, 7, 0},
      {{"a" + kEsc + "[5D"}, 1, 2, 7, 0, 7, 0},
      {{kEsc + "[5D"}, 1, 1, 7, 0, 7, 0},
      {{kEsc + "[10;20H" + kEsc + "[3A"}, 7, 20, 7, 0, 7, 0},
      {{kEsc + "[10;20H" + kEsc + "[4B"}, 14, 20, 7, 0, 7, 0},
      {{kEsc + "[5;10H"}, 5, 10, 7, 0, 7, 0},
      {{kEsc + "[5;10f"}, 5, 10, 7, 0, 7, 0},
      {{kEsc + "[12;34h"}, 12, 34, 7, 0, 7, 0},
      {{kEsc + "[7;3F"}, 7, 3, 7, 0, 7, 0},
      // A line feed does nothing, a carriage return starts a new row, a
      // backspace stops at column 1.
      {{"ab\n"}, 1, 3, 7, 0, 7, 0},
      {{"ab\r"}, 2, 1, 7, 0, 7, 0},
      {{"\b\b"}, 1, 1, 7, 0, 7, 0},
      {{"abc\b"}, 1, 3, 7, 0, 7, 0},
      // A carriage return inside an unfinished sequence is swallowed.
      {{kEsc + "[1\r;37;41m"}, 1, 1, 15, 4, 15, 4},
      // Positions off the screen, which a file can ask for, stay inside the
      // text window.
      {{kEsc + "[99;99H"}, 24, 80, 7, 0, 7, 0},
      {{kEsc + "[25;1H"}, 24, 1, 7, 0, 7, 0},
      {{kEsc + "[5;10H" + kEsc + "[H"}, 1, 1, 7, 0, 7, 0},
      // The column's ";" is looked for from the fourth character on.
      {{kEsc + "[5;10H" + kEsc + "[;7H"}, 1, 1, 7, 0, 7, 0},
      {{kEsc + "[5;10H" + kEsc + "[3H"}, 3, 1, 7, 0, 7, 0},
      {{kEsc + "[2;5H" + kEsc + "[9A"}, 1, 5, 7, 0, 7, 0},
      {{kEsc + "[20;5H" + kEsc + "[9B"}, 24, 5, 7, 0, 7, 0},
      {{kEsc + "[3;75H" + kEsc + "[9C"}, 3, 80, 7, 0, 7, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    LineRig r;
    for (const std::string& text : c.texts) ShowText(r.visit.line, text);
    const ScreenBuffer& screen = r.world.console.Screen();
    SCOPED_TRACE("case " + std::to_string(n++));
    EXPECT_EQ(screen.CursorRow(), c.row);
    EXPECT_EQ(screen.CursorColumn(), c.column);
    EXPECT_EQ(screen.Foreground(), c.fg);
    EXPECT_EQ(screen.Background(), c.bg);
    EXPECT_EQ(r.visit.line.localScreen.Colours().localForeground, c.localFg);
    EXPECT_EQ(r.visit.line.localScreen.Colours().localBackground, c.localBg);
    EXPECT_EQ(r.Row(25), std::string(80, ' '));
  }
}

TEST_F(ScreenWriter, TheLastColourParametersAreKeptForTheNextSequence) {
  ShowText(visit.line, kEsc + "[0;32;40m");
  EXPECT_EQ(visit.line.localScreen.Colours().lastIntensity, 0);
  EXPECT_EQ(visit.line.localScreen.Colours().lastForegroundCode, 32);
  EXPECT_EQ(visit.line.localScreen.Colours().lastBackgroundCode, 40);
  ShowText(visit.line, kEsc + "[1m");
  EXPECT_EQ(visit.line.localScreen.Colours().lastIntensity, 1);
  EXPECT_EQ(visit.line.localScreen.Colours().lastForegroundCode, 32);
  ShowText(visit.line, kEsc + "[45m");
  EXPECT_EQ(visit.line.localScreen.Colours().lastIntensity, 1);
  EXPECT_EQ(visit.line.localScreen.Colours().lastForegroundCode, -1);
  EXPECT_EQ(visit.line.localScreen.Colours().lastBackgroundCode, 45);
  EXPECT_EQ(Screen().Foreground(), 10);
  EXPECT_EQ(Screen().Background(), 5);
}

TEST_F(ScreenWriter, CharactersTakeTheColoursInForce) {
  ShowText(visit.line, "`%A`4B" + kEsc + "[1;37;41mC");
  EXPECT_EQ(run.Row(1).substr(0, 3), "ABC");
  struct Expected {
    int column, fg, bg;
  } cells[] = {{1, 15, 0}, {2, 4, 0}, {3, 15, 4}};
  for (const Expected& e : cells) {
    EXPECT_EQ(Screen().At(1, e.column).fg, e.fg) << e.column;
    EXPECT_EQ(Screen().At(1, e.column).bg, e.bg) << e.column;
  }
}

TEST_F(ScreenWriter, ClearingEmptiesTheTextWindowAndLeavesTheStatusLine) {
  ShowText(visit.line, "first\r\nsecond");
  MoveCursor(visit.line, 1, 24);
  ShowText(visit.line, "bottom");
  ClearScreen(visit.line);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(run.Row(row), std::string(80, ' ')) << row;
  ExpectStatusLineStands();
  EXPECT_EQ(Screen().CursorRow(), 1);
  EXPECT_EQ(Screen().CursorColumn(), 1);
  EXPECT_EQ(run.world.serial.sends.back(), kEsc + "[2J");
}

TEST_F(ScreenWriter, WrapsAfterColumnEightyAndScrollsOnRowTwentyFour) {
  ShowText(visit.line, "top\r\nsecond");
  MoveCursor(visit.line, 1, 24);
  ShowText(visit.line, std::string(80, 'x'));
  EXPECT_EQ(run.Row(23), std::string(80, 'x'));
  EXPECT_EQ(run.Row(24), std::string(80, ' '));
  EXPECT_EQ(run.Row(1).substr(0, 6), "second");
  ExpectStatusLineStands();
  EXPECT_EQ(Screen().CursorRow(), 24);
  EXPECT_EQ(Screen().CursorColumn(), 1);
  ShowText(visit.line, "yz\r\n");
  EXPECT_EQ(run.Row(23).substr(0, 2), "yz");
  ExpectStatusLineStands();
}

TEST_F(ScreenWriter, ALineInTheMiddleWrapsWithoutScrolling) {
  MoveCursor(visit.line, 75, 3);
  ShowText(visit.line, "abcdefgh");
  EXPECT_EQ(run.Row(3).substr(74), "abcdef");
  EXPECT_EQ(run.Row(4).substr(0, 3), "gh ");
  EXPECT_EQ(Screen().CursorRow(), 4);
  EXPECT_EQ(Screen().CursorColumn(), 3);
}

TEST_F(ScreenWriter, ASequenceSplitBetweenTwoTextsIsNotInterpreted) {
  ShowText(visit.line, "ab" + kEsc + "[1;3");
  ShowText(visit.line, "1mc");
  EXPECT_EQ(run.world.serial.sends, (std::vector<std::string>{"ab" + kEsc + "[1;3", "1mc"}));
  EXPECT_EQ(run.Row(1).substr(0, 6), "ab1mc ");
  EXPECT_EQ(Screen().Foreground(), 7);
  EXPECT_EQ(visit.line.localScreen.Colours().lastForegroundCode, -1);
}

TEST_F(ScreenWriter, EachTextGoesToTheCallerInOneSend) {
  ShowText(visit.line, "`9one\r\n`@two\r\n");
  ShowText(visit.line, "three");
  EXPECT_EQ(run.world.serial.sends,
            (std::vector<std::string>{ConvertColourCodes("`9one\r\n`@two\r\n"), "three"}));
}

TEST_F(ScreenWriter, MoveCursorSendsRowFirstAndIgnoresPositionsOffTheWindow) {
  MoveCursor(visit.line, 12, 7);
  EXPECT_EQ(run.Sent(), kEsc + "[7;12H");
  EXPECT_EQ(Screen().CursorRow(), 7);
  EXPECT_EQ(Screen().CursorColumn(), 12);
  struct Off {
    int column, row;
  } offs[] = {{1, 25}, {81, 1}, {0, 5}, {5, 0}, {-1, -1}};
  for (const Off& off : offs) {
    MoveCursor(visit.line, off.column, off.row);
    EXPECT_EQ(run.Sent(), kEsc + "[7;12H") << off.column << "," << off.row;
    EXPECT_EQ(Screen().CursorRow(), 7);
    EXPECT_EQ(Screen().CursorColumn(), 12);
  }
  MoveCursor(visit.line, 80, 24);
  EXPECT_EQ(run.world.serial.sends.back(), kEsc + "[24;80H");
}

TEST_F(ScreenWriter, ALostCarrierStopsMoveCursor) {
  run.world.serial.carrier = false;
  EXPECT_THROW(MoveCursor(visit.line, 1, 1), CarrierLost);
  EXPECT_TRUE(run.world.serial.sent.empty());
}

// A clock that moves on a little every time the timer looks at it, so
// that ticks fall between the characters of one text.
class CreepingClock : public FakeClock {
 public:
  double Monotonic() override { return now_ += 0.3; }

 private:
  double now_ = 1000;
};

TEST(TimerInText, TicksBetweenCharactersLeaveTheTextInPlaceAndColour) {
  LineRig run;
  run.OpenLine();
  CreepingClock clock;
  LineParts visit(clock, run.world);
  visit.line.remote = true;
  RunTimerWithStatusLine(visit, 10);
  std::string first(30, 'a'), second(30, 'b');
  ShowText(visit.line, "`@" + first + "`%" + kEsc + "[1;37;44m" + second);
  // Some 25 ticks ran inside the text, several inside its sequences.
  EXPECT_LT(visit.timer.minutesLeft * 60 + visit.timer.secondsLeft, 10 * 60 - 20);
  ScreenBuffer& screen = run.world.console.Screen();
  EXPECT_EQ(run.Row(1).substr(0, 61), first + second + " ");
  for (int column = 1; column <= 60; ++column) {
    EXPECT_EQ(screen.At(1, column).fg, column <= 30 ? 12 : 15) << column;
    EXPECT_EQ(screen.At(1, column).bg, column <= 30 ? 0 : 1) << column;
  }
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 61);
  EXPECT_EQ(run.Row(25).substr(54, 9),
            StatusTimeText(visit.timer.minutesLeft, visit.timer.secondsLeft));
}

// The title screen and other files shown as they stand.
class AnsiFile : public ScreenWriter {
 protected:
  AnsiFile() { host.Write(host.moduleDir + "WIMBLEST.ANS", "`9Welcome to the shop\r\n`%Second line\r\n"); }
  DiskRig host;
};

TEST_F(AnsiFile, ComesFromTheDirectoryItIsGiven) {
  host.Write(host.dataDir + "WIMBLEST.ANS", "data copy\r\n");
  ShowAnsiFile(visit.line, *host.disk, host.moduleDir, "WIMBLEST.ANS");
  // Each line goes out by itself, without its line end.
  EXPECT_EQ(run.world.serial.sends,
            (std::vector<std::string>{ConvertColourCodes("`9Welcome to the shop"),
                                      ConvertColourCodes("`%Second line")}));
  EXPECT_EQ(run.Row(1).substr(0, 32), "Welcome to the shopSecond line  ");
  ShowAnsiFile(visit.line, *host.disk, host.dataDir, "WIMBLEST.ANS");
  EXPECT_EQ(run.world.serial.sends.back(), "data copy");
}

TEST_F(AnsiFile, SequencesInTheFileDrawOnTheLocalScreen) {
  host.Write(host.dataDir + "ART.ANS",
             kEsc + "[2J" + kEsc + "[3;5H" + kEsc + "[1;33;44mhi\r\n" + kEsc + "[99;99H*\r\n");
  ShowAnsiFile(visit.line, *host.disk, host.dataDir, "ART.ANS");
  // The star went to row 24, column 80, and the wrap after it scrolled.
  EXPECT_EQ(run.Row(2).substr(4, 2), "hi");
  EXPECT_EQ(Screen().At(2, 5).fg, 14);
  EXPECT_EQ(Screen().At(2, 5).bg, 1);
  EXPECT_EQ(Screen().At(23, 80).ch, '*');
  EXPECT_EQ(run.Row(24), std::string(80, ' '));
  ExpectStatusLineStands();
}

TEST_F(AnsiFile, AMissingFileRaisesTheError) {
  EXPECT_THROW(ShowAnsiFile(visit.line, *host.disk, host.dataDir, "NOSUCH.ANS"),
               std::exception);
  EXPECT_TRUE(run.world.serial.sends.empty());
}

}  // namespace
}  // namespace wmbls
