#include "terminal/input.h"

#include <gtest/gtest.h>

#include "session/visit_end.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_test_support.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

const std::string kEsc = "\x1b";
const std::string kBlock = "\xDE\b";
const std::string kArrowUp("\0H", 2);
constexpr double kTen = 10 * 3600.0;  // the fake clock's time of day at start

// A remote caller on an open line, as after the start-up.
class Input : public ::testing::Test {
 protected:
  Input() { run.OpenLine(); }
  const std::vector<std::string>& Sends() const { return run.world.serial.sends; }
  std::string Joined(size_t from) {
    std::string text;
    for (size_t i = from; i < Sends().size(); ++i) text += Sends()[i];
    return text;
  }
  ScreenBuffer& Screen() { return run.world.console.Screen(); }
  // Puts the clock on 12-22-2026 at a time of day.
  void SetTime(double secondsSinceMidnight) {
    run.world.clock.Set(12, 22, 2026, secondsSinceMidnight);
  }

  LineRig run;
  FakeWorld& world = run.world;
  LineParts& visit = run.visit;
};

TEST_F(Input, TheFieldExampleSendsExactlyTheseBytes) {
  world.CallerTypes("Bo\b\r");
  DrawInputField(visit.line, 16);
  EXPECT_EQ(InputLine(visit.line, 15), "B");
  EXPECT_EQ(run.Sent(), kEsc + "[1;37;41m" + std::string(16, ' ') + std::string(16, '\b') + kBlock +
                            "B" + kBlock + "o" + kBlock + " \b\b \b" + kBlock + " \b");
  // The typed letters stand in the red bar, in white.
  EXPECT_EQ(Screen().At(1, 1).ch, 'B');
  EXPECT_EQ(Screen().At(1, 1).fg, 15);
  EXPECT_EQ(Screen().At(1, 1).bg, 4);
  EXPECT_EQ(Screen().At(1, 2).ch, ' ');
  EXPECT_EQ(Screen().At(1, 2).bg, 4);
}

TEST_F(Input, WhatTheCallerTypedAheadIsDiscarded) {
  world.serial.input = "junk";
  world.CallerTypes("ok\r");
  EXPECT_EQ(InputLine(visit.line, 15), "ok");
  EXPECT_EQ(world.serial.flushCount, 1);
}

// A command key and more in one piece: the key is taken, the rest is
// typed ahead of the line that follows, and goes; what came with the
// line's Enter is the next reader's.
TEST_F(Input, WhatCameWithACommandKeyIsDiscardedBeforeALine) {
  world.Caller("bjunk");
  EXPECT_EQ(WaitKey(visit.line), "b");
  world.CallerTypes("ok\r");
  EXPECT_EQ(InputLine(visit.line, 15), "ok");
  world.Caller("Rex\rY");
  EXPECT_EQ(InputLine(visit.line, 15), "Rex");
  EXPECT_EQ(WaitKey(visit.line), "Y");
}

TEST_F(Input, AFullLineDropsPrintableKeysButTakesBackspaceAndEnter) {
  world.CallerTypes("abcdefghijklmnoXY\bZ\r");
  EXPECT_EQ(InputLine(visit.line, 15), "abcdefghijklmnZ");
  std::string echo = Joined(0);
  EXPECT_EQ(echo.find('X'), std::string::npos);
  EXPECT_EQ(echo.find('Y'), std::string::npos);
}

TEST_F(Input, BackspaceOnAnEmptyLineDoesNothing) {
  world.CallerTypes("\b\b\r");
  EXPECT_EQ(InputLine(visit.line, 15), "");
  EXPECT_EQ(run.Sent(), kBlock + " \b");
}

TEST_F(Input, LettersAndColourCodesAreKeptAsTyped) {
  world.CallerTypes("`4bo\r");
  EXPECT_EQ(InputLine(visit.line, 15), "`4bo");
  // The echo does not go through the colour conversion.
  EXPECT_NE(run.Sent().find('`'), std::string::npos);
}

TEST_F(Input, InputLineTakesTheLocalKeyAndLeavesTheRemoteOneForTheNextPass) {
  world.Both("a", "b").Caller("\r");
  EXPECT_EQ(InputLine(visit.line, 15), "ab");
  EXPECT_EQ(run.Sent(), kBlock + "a" + kBlock + "b" + kBlock + " \b");
}

TEST_F(Input, InputLineIgnoresKeysWithoutACharacterAndControlKeys) {
  world.Key(kArrowUp).Key("\x14").Caller("\x01").Caller("a").Key("\r");
  EXPECT_EQ(InputLine(visit.line, 15), "a");
  EXPECT_EQ(run.Sent(), kBlock + "a" + kBlock + " \b");
}

TEST_F(Input, WaitKeyReturnsTheRemoteKeyWhenBothArriveInOnePass) {
  world.Both("a", "b");
  EXPECT_EQ(WaitKey(visit.line), "b");
  EXPECT_EQ(run.Sent(), "b");
}

TEST_F(Input, WaitKeyEchoesPrintableKeysOnly) {
  struct Case {
    std::string key, echo;
  } cases[] = {
      {"x", "x"}, {" ", " "}, {"\x7f", "\x7f"}, {"`", ""},    {kArrowUp, ""},
      {"\r", ""}, {"\t", ""}, {"\x1b", ""},     {"\xDE", ""},
  };
  for (const Case& c : cases) {
    size_t before = Sends().size();
    world.Key(c.key);
    EXPECT_EQ(WaitKey(visit.line), c.key);
    EXPECT_EQ(Joined(before), c.echo) << static_cast<int>(c.key[0]);
  }
}

TEST_F(Input, ACallersCtrlTAtThePromptIsAnOrdinaryKey) {
  visit.line.chat = ChatMode::kOffered;
  world.Caller("\x14");
  EXPECT_EQ(WaitKey(visit.line), "\x14");
  EXPECT_EQ(visit.line.chat, ChatMode::kOffered);
  EXPECT_TRUE(Sends().empty());
}

TEST_F(Input, ALocalCtrlTWithoutTheCommandPromptIsAnOrdinaryKey) {
  world.Key("\x14");
  EXPECT_EQ(WaitKey(visit.line), "\x14");
  EXPECT_EQ(visit.line.chat, ChatMode::kOff);
  EXPECT_TRUE(Sends().empty());
}

// The sysop's chat inside WaitKey, started from the command prompt.
class Chat : public Input {
 protected:
  // The sysop's Ctrl-T, first in the script.
  FakeWorld& StartChat() {
    visit.line.chat = ChatMode::kOffered;
    return world.Key("\x14");
  }
  // The sends after the banner and the sysop's colour that follows it.
  std::vector<std::string> AfterBanner() {
    return std::vector<std::string>(Sends().begin() + 2, Sends().end());
  }
};

TEST_F(Chat, TheSysopsKeysShowInLightRedAndTheCallersInLightGreen) {
  StartChat().Key("h").Caller("i").Key("\x14");
  EXPECT_EQ(WaitKey(visit.line), "?");
  EXPECT_EQ(visit.line.chat, ChatMode::kOffered);
  ASSERT_GE(Sends().size(), 2u);
  EXPECT_EQ(Sends()[0],
            ConvertColourCodes("\r\n\r\n`%     Doctor Hammer `$has broken in to `%chat `$with you!"
                               "\r\n\r\n"));
  std::string red = ColourSequence(12, 0), green = ColourSequence(10, 0);
  EXPECT_EQ(Sends()[1], red);  // the Ctrl-T itself: colour, no echo
  // The second Ctrl-T ended the chat at once: no colour, no echo.
  EXPECT_EQ(AfterBanner(), (std::vector<std::string>{red, "h", kBlock, green, "i", kBlock}));
  EXPECT_EQ(run.Row(3).substr(0, 9), "     Doct");
  EXPECT_EQ(Screen().CursorRow(), 5);
  EXPECT_EQ(Screen().At(5, 1).ch, 'h');
  EXPECT_EQ(Screen().At(5, 1).fg, 12);
  EXPECT_EQ(Screen().At(5, 2).ch, 'i');
  EXPECT_EQ(Screen().At(5, 2).fg, 10);
  EXPECT_EQ(Screen().At(5, 3).ch, 0xDE);
  EXPECT_EQ(Screen().CursorColumn(), 3);
}

TEST_F(Chat, ItsEndIsToldApartFromAKey) {
  StartChat().Key("h").Key("\x14").Caller("?");
  EXPECT_EQ(WaitKeyOrChatEnd(visit.line), std::nullopt);
  EXPECT_EQ(visit.line.chat, ChatMode::kOffered);
  EXPECT_EQ(WaitKeyOrChatEnd(visit.line), "?");  // the caller's own "?" is a key
}

TEST_F(Chat, ACallersCtrlTDoesNotEndTheChat) {
  StartChat().Caller("\x14").Key("\x14");
  EXPECT_EQ(WaitKey(visit.line), "?");
  EXPECT_EQ(AfterBanner(), (std::vector<std::string>{ColourSequence(10, 0)}));
}

TEST_F(Chat, BackspaceMovesTheBlockBackOverTheLastCharacter) {
  StartChat().Key("a").Key("b").Key("\b").Key("\x14");
  WaitKey(visit.line);
  std::string red = ColourSequence(12, 0);
  EXPECT_EQ(AfterBanner(),
            (std::vector<std::string>{red, "a", kBlock, red, "b", kBlock, red, " \b\b" + kBlock}));
  EXPECT_EQ(Screen().At(5, 2).ch, 0xDE);
  EXPECT_EQ(Screen().At(5, 3).ch, ' ');
  EXPECT_EQ(Screen().CursorColumn(), 2);
}

TEST_F(Chat, TabIsEchoedLikeAPrintableKey) {
  StartChat().Caller("\t").Key("\x14");
  WaitKey(visit.line);
  EXPECT_EQ(AfterBanner(), (std::vector<std::string>{ColourSequence(10, 0), "\t", kBlock}));
}

// Where the chat goes on to a new line: the column the key is typed in,
// the key, and whether the chat wraps after it.
TEST_F(Chat, LinesWrapAtTheirColumns) {
  const std::string wrap = " \r\n" + kBlock;
  struct Case {
    int column;
    std::string key;
    bool wraps;
  } cases[] = {
      {58, " ", false}, {59, " ", true},  {70, " ", true}, {59, "x", false}, {76, "x", false},
      {77, "x", true},  {10, "\r", true}, {1, "\r", true}, {10, "x", false},
  };
  for (const Case& c : cases) {
    std::string label = std::to_string(c.column) + " '" + c.key + "'";
    StartChat().Do([&] { Screen().SetCursor(5, c.column); }).Caller(c.key).Key("\x14");
    EXPECT_EQ(WaitKey(visit.line), "?") << label;
    const std::string& last = Sends().back();
    EXPECT_EQ(last == wrap, c.wraps) << label;
    EXPECT_EQ(Screen().CursorRow(), c.wraps ? 6 : 5) << label;
    if (c.wraps) {
      EXPECT_EQ(Screen().CursorColumn(), 1) << label;
    }
  }
}

TEST_F(Chat, EveryKeyRestartsTheIdleTimeOut) {
  StartChat().After(100).Key("a").After(100).Caller("b").After(100).Key("c").After(100).Key("\x14");
  EXPECT_EQ(WaitKey(visit.line), "?");
  EXPECT_GE(world.clock.Monotonic(), 1000 + 400);
}

TEST_F(Chat, TwoIdleMinutesInAChatEndTheVisit) {
  StartChat().After(100).Key("a").After(121).Key("\x14");
  EXPECT_THROW(WaitKey(visit.line), IdleTimeOut);
}

// The idle time-out of both routines: how long after the start of the wait
// the clock stands when the routine next looks, and whether that ends the
// visit. The clock is put there in one jump, as by a clock that moves.
TEST_F(Input, TheTimeOutWindowsOfBothRoutines) {
  struct Case {
    bool line;  // InputLine, else WaitKey
    double elapsed;
    bool ends;
  } cases[] = {
      {false, 119.5, false}, {false, 120, false},  {false, 120.5, true}, {false, 299.5, true},
      {false, 300, false},   {false, 4000, false}, {true, 119.5, false}, {true, 120, true},
      {true, 300, true},     {true, 300.5, false}, {true, 4000, false},
  };
  for (const Case& c : cases) {
    LineRig r;
    r.OpenLine();
    r.world.Do([&] { r.world.clock.Set(12, 22, 2026, kTen + c.elapsed); }).Caller("k");
    if (c.line) r.world.Caller("\r");
    auto read = [&] { return c.line ? InputLine(r.visit.line, 15) : WaitKey(r.visit.line); };
    if (c.ends) {
      EXPECT_THROW(read(), IdleTimeOut) << c.line << " " << c.elapsed;
    } else {
      EXPECT_EQ(read(), "k") << c.line << " " << c.elapsed;
    }
  }
}

// The same edges in real waits: the clock moves one second per wait, and a
// key arrives after so many seconds of silence.
TEST_F(Input, AKeyJustBeforeTheTimeOutKeepsTheVisitGoing) {
  struct Case {
    bool line;
    double startFraction;  // of the second the wait begins in
    double delay;
    bool ends;
  } cases[] = {
      {false, 0, 119, false},
      {false, 0, 120, false},
      {false, 0, 121, true},
      {true, 0, 119, false},
      {true, 0, 120, true},
      // The start is rounded to a whole second: .4 rounds down, so the wait
      // has lasted 120.4 seconds when the key comes at 120.
      {false, 0.4, 120, true},
      {false, 0.6, 120, false},
      {true, 0.6, 120, false},
      {true, 0.4, 119, false},
  };
  for (const Case& c : cases) {
    LineRig r;
    r.OpenLine();
    r.world.clock.Set(12, 22, 2026, kTen + c.startFraction);
    r.world.After(c.delay).Caller("k");
    if (c.line) r.world.Caller("\r");
    auto read = [&] { return c.line ? InputLine(r.visit.line, 15) : WaitKey(r.visit.line); };
    std::string label = std::to_string(c.line) + " " + std::to_string(c.startFraction) + " " +
                        std::to_string(c.delay);
    if (c.ends) {
      EXPECT_THROW(read(), IdleTimeOut) << label;
    } else {
      EXPECT_EQ(read(), "k") << label;
    }
  }
}

TEST_F(Input, EveryPassOfInputLineStartsItsOwnTimeOut) {
  world.After(110).Caller("a").After(110).Caller("b").After(110).Caller("\r");
  EXPECT_EQ(InputLine(visit.line, 15), "ab");
}

TEST_F(Input, NoTimeOutAcrossMidnightUntilTheNextWait) {
  SetTime(23 * 3600 + 59 * 60);
  world.After(600).Key("a");
  EXPECT_EQ(WaitKey(visit.line), "a");
  EXPECT_LT(world.clock.SecondsSinceMidnight(), 600);
  // The next wait starts after midnight and times out as usual.
  world.After(121).Key("b");
  EXPECT_THROW(WaitKey(visit.line), IdleTimeOut);
}

TEST_F(Input, InputLineAcrossMidnight) {
  SetTime(23 * 3600 + 59 * 60 + 30);
  world.After(400).Caller("a").After(125).Caller("\r");
  EXPECT_THROW(InputLine(visit.line, 15), IdleTimeOut);
}

TEST_F(Input, AnIdleWaitSleepsOncePerSecond) {
  EXPECT_THROW(WaitKey(visit.line), IdleTimeOut);
  EXPECT_GE(world.waits, 120);
  EXPECT_LE(world.waits, 123);
  LineRig r;
  r.OpenLine();
  EXPECT_THROW(InputLine(r.visit.line, 15), IdleTimeOut);
  EXPECT_GE(r.world.waits, 119);
  EXPECT_LE(r.world.waits, 122);
}

TEST_F(Input, ALostCarrierEndsEitherWait) {
  world.DropCarrier();
  EXPECT_THROW(WaitKey(visit.line), CarrierLost);
  LineRig r;
  r.OpenLine();
  r.world.CallerTypes("ab").DropCarrier();
  EXPECT_THROW(InputLine(r.visit.line, 15), CarrierLost);
}

// The one-second timer runs while a key is awaited.
class WaitingTimer : public Input {
 protected:
  WaitingTimer() { RunTimerWithStatusLine(visit, 10); }
  std::string TimeField() { return run.Row(25).substr(54, 9); }
};

TEST_F(WaitingTimer, TheTimeFieldChangesEverySecondWhileAKeyIsAwaited) {
  ShowText(visit.line, "`@abc");
  std::vector<std::string> fields;
  for (int i = 0; i < 3; ++i) world.After(1).Do([&] { fields.push_back(TimeField()); });
  world.After(1).Caller("x");
  EXPECT_EQ(WaitKey(visit.line), "x");
  EXPECT_EQ(fields, (std::vector<std::string>{"10:00    ", "9:59     ", "9:58     "}));
  EXPECT_EQ(TimeField(), "9:56     ");
  // The echo went on where the text stopped, in its colour.
  EXPECT_EQ(run.Row(1).substr(0, 4), "abcx");
  EXPECT_EQ(Screen().At(1, 4).fg, 12);
  EXPECT_EQ(Screen().At(1, 4).bg, 0);
  EXPECT_EQ(Screen().CursorColumn(), 5);
}

TEST_F(WaitingTimer, AStretchWithoutASafePointCountsOneTick) {
  world.Do([&] { world.clock.Advance(30); }).Caller("x");
  EXPECT_EQ(WaitKey(visit.line), "x");
  EXPECT_EQ(visit.timer.minutesLeft, 9);
  EXPECT_EQ(visit.timer.secondsLeft, 59);
}

TEST_F(WaitingTimer, TheTimeRunningOutWhileAKeyIsAwaitedEndsTheVisit) {
  visit.timer.minutesLeft = 1;
  visit.timer.secondsLeft = 1;
  EXPECT_THROW(WaitKey(visit.line), TimeUp);
  EXPECT_EQ(visit.timer.minutesLeft, 0);
  EXPECT_EQ(visit.timer.secondsLeft, 59);
  // Two ticks: no idle time-out got there first.
  EXPECT_LE(world.waits, 3);
}

}  // namespace
}  // namespace wmbls
