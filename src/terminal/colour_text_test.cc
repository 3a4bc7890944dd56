/*
 * Checks the colour-code functions at two levels. The pure string functions run over tables of
 * inputs and expected results, with the escape sequences written out by hand instead of built by
 * ColourSequence. ShowText runs on a fresh LineRig per test, opened first, whose fake serial port
 * and console show what reached each side.
 */
#include "terminal/colour_text.h"

#include <gtest/gtest.h>

#include "session/visit_end.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

const std::string kEsc = "\x1b";

// PC 12 gives f = 8 + 1 = 9, so intensity 1 and parameter 22 + 9 = 31. Foregrounds 16 and -1 and
// background 8 are out of range and fall back to black.
TEST(ColourSequence, MapsPcColoursToAnsi) {
  struct Case {
    int foreground, background;
    std::string sequence;
  } cases[] = {
      {15, 4, kEsc + "[1;37;41m"}, {0, 0, kEsc + "[0;30;40m"},  {16, 0, kEsc + "[0;30;40m"},
      {-1, 0, kEsc + "[0;30;40m"}, {7, 8, kEsc + "[0;37;40m"},  {1, 0, kEsc + "[0;34;40m"},
      {12, 0, kEsc + "[1;31;40m"}, {10, 2, kEsc + "[1;32;42m"}, {6, 6, kEsc + "[0;33;43m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourSequence(c.foreground, c.background), c.sequence)
        << c.foreground << "," << c.background;
}

// The character after a backtick is always consumed, even a second backtick or a blank; an unknown
// code selects colour 7.
TEST(ConvertColourCodes, ReplacesEveryCode) {
  struct Case {
    std::string text, converted;
  } cases[] = {
      {"`9 Your Command? `7", kEsc + "[1;34;40m Your Command? " + kEsc + "[0;37;40m"},
      {"`0`!`@`#`$`%", kEsc + "[1;32;40m" + kEsc + "[1;36;40m" + kEsc + "[1;31;40m" + kEsc +
                           "[1;35;40m" + kEsc + "[1;33;40m" + kEsc + "[1;37;40m"},
      {"abc`", "abc"},
      {"`", ""},
      {"``x", kEsc + "[0;37;40mx"},
      {"`a`  b", kEsc + "[0;37;40m" + kEsc + "[0;37;40m b"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertColourCodes(c.text), c.converted) << c.text;
}

// Unlike the conversion, each backtick here also blanks out its successor when it is itself a
// code, so "``x" loses the x.
TEST(PlainName, RemovesCodesAndAsterisksAndAppendsABlank) {
  struct Case {
    std::string text, plain;
  } cases[] = {
      {"Bobby", "Bobby "}, {"`4Bobby", "Bobby "}, {"Bobby`", "Bobby"},
      {"Bo*by", "Boby "},  {"``x", " "},          {"", " "},
      {"B`2ob`%", "Bob "},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainName(c.text), c.plain) << c.text;
}

TEST(ShowText, SendsTheWholeTextToTheCallerThenWritesItLocally) {
  LineRig run;
  run.OpenLine();
  ShowText(run.visit.line, "`9Hi`7 there\r\n");
  ASSERT_EQ(run.world.serial.sends.size(), 1u);
  EXPECT_EQ(run.world.serial.sends[0], kEsc + "[1;34;40mHi" + kEsc + "[0;37;40m there\r\n");
  EXPECT_EQ(run.Row(1).substr(0, 8), "Hi there");
  EXPECT_EQ(run.world.console.Screen().At(1, 1).fg, 9);
  // Column 4 is the "t", after the blank that already follows the second code.
  EXPECT_EQ(run.world.console.Screen().At(1, 4).fg, 7);
  EXPECT_EQ(run.world.console.Screen().CursorRow(), 2);
}

TEST(ShowText, AnEmptyTextSendsAndWritesNothing) {
  LineRig run;
  run.OpenLine();
  uint64_t before = run.world.console.Screen().Version();
  ShowText(run.visit.line, "");
  // Not empty itself, but it converts to nothing and so takes the same early return.
  ShowText(run.visit.line, "`");
  EXPECT_TRUE(run.world.serial.sends.empty());
  EXPECT_EQ(run.world.console.Screen().Version(), before);
}

// The visit is cut short, for the top of the visit to end it through the
// common exit.
TEST(ShowText, ALostCarrierEndsTheVisitBeforeAnythingIsSent) {
  LineRig run;
  run.OpenLine();
  run.world.serial.carrier = false;
  EXPECT_THROW(ShowText(run.visit.line, "hello"), CarrierLost);
  EXPECT_TRUE(run.world.serial.sent.empty());
  EXPECT_TRUE(run.Row(1).find("hello") == std::string::npos);
}

}  // namespace
}  // namespace wmbls
