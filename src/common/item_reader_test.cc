/*
 * Checks how items are split, which characters end a number and what happens when the items run
 * out. Each test reads one short text in order, since every read depends on where the last one
 * stopped.
 */
#include "common/item_reader.h"

#include <gtest/gtest.h>

#include "common/error.h"

namespace wmbls {
namespace {

TEST(ItemReader, SplitsAtCommasAndLineEndsAndKeepsQuotedCommas) {
  ItemReader reader("  one, two\r\n\"three, four\",five  \r\n\r\n  six");
  EXPECT_EQ(reader.NextText(), "one");
  EXPECT_EQ(reader.NextText(), "two");
  EXPECT_EQ(reader.NextText(), "three, four");
  EXPECT_EQ(reader.NextText(), "five");
  // The first line end closes "five"; the empty line and the blanks before "six" are skipped as
  // leading space.
  EXPECT_EQ(reader.NextText(), "six");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_THROW(reader.NextText(), ModuleError);
}

TEST(ItemReader, NumbersEndAtBlanksCommasAndLineEnds) {
  struct Case {
    const char* text;
    double first, second;
  } cases[] = {
      {"25,0", 25, 0}, {"25 0", 25, 0}, {"25\r\n0\r\n", 25, 0}, {" 17 \r\n 42 \r\n", 17, 42}};
  for (const Case& c : cases) {
    ItemReader reader(c.text);
    EXPECT_EQ(reader.NextNumber(), c.first) << c.text;
    EXPECT_EQ(reader.NextNumber(), c.second) << c.text;
  }
  ItemReader shortFile("25\r\n");
  // This read also takes the line end, so the next one finds nothing left.
  shortFile.NextNumber();
  EXPECT_THROW(shortFile.NextNumber(), ModuleError);
}

TEST(ItemReader, AnUnquotedCommaInANameShiftsTheItems) {
  ItemReader reader("Smith, John\r\n1\r\n");
  EXPECT_EQ(reader.NextText(), "Smith");
  EXPECT_EQ(reader.NextText(), "John");
  EXPECT_EQ(reader.NextText(), "1");
}

}  // namespace
}  // namespace wmbls
