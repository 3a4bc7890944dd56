/*
 * Pins the edge cases of the text helpers: odd number texts, halves, overflow, field widths and
 * mixed line ends. Each test calls the helpers directly with literal values and needs no set-up.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace wmbls {
namespace {

// A sign counts only before the digits, so "3-4" stops at 3, and a sign alone gives 0.
TEST(ValueOf, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"42", 42},  {"  17abc", 17}, {"", 0},         {"abc", 0}, {"-3", -3},
      {"5 ", 5},   {"1 2", 12},     {"12.5x", 12.5}, {"+7", 7},  {"3-4", 3},
      {"0005", 5}, {"-", 0},        {"1.2.3", 1.2},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ValueOf(c.text), c.value) << c.text;
}

TEST(RoundHalfEven, RoundsHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4), 2);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
}

TEST(ToInt16, RaisesTheModuleErrorWhenTheValueDoesNotFit) {
  EXPECT_EQ(ToInt16(32767), 32767);
  // Rounding comes before the range check, so this value just fits.
  EXPECT_EQ(ToInt16(-32768.4), -32768);
  EXPECT_THROW(ToInt16(32768), ModuleError);
  EXPECT_THROW(ToInt32(3e9), ModuleError);
}

TEST(NumberText, PutsABlankBeforeNumbersThatAreNotNegative) {
  EXPECT_EQ(NumberText(300), " 300");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-12), "-12");
  EXPECT_EQ(PlainNumber(99999999), "99999999");
  EXPECT_EQ(PlainNumber(-0.0), "0");
  // Shows that a large whole number keeps all its digits and gets no exponent.
  EXPECT_EQ(PlainNumber(1e15), "1000000000000000");
}

TEST(PadField, CutsOrFillsToTheWidth) {
  EXPECT_EQ(PadField("abcdefghijklmnopqrst", 15), "abcdefghijklmno");
  EXPECT_EQ(PadField("", 9), "         ");
  EXPECT_EQ(PadField("ab", 0), "");
}

TEST(SplitLines, TakesEveryKindOfLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The empty line in the middle is kept, but the final line end does not start another line.
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

// The brace is the byte right after z, and the two bytes above 127 must pass through unchanged.
TEST(FoldUpper, FoldsOnlyTheLettersAToZ) { EXPECT_EQ(FoldUpper("abz\x84\x81{"), "ABZ\x84\x81{"); }

}  // namespace
}  // namespace wmbls
