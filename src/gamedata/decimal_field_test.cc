#include "gamedata/decimal_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace wmbls {
namespace {

// The field rewritten as text at every change, as the record's own text
// would be: its value read again each time, the sum written back.
std::string RewrittenAtEachChange(std::string text, const std::vector<double>& changes) {
  for (double change : changes) text = PlainNumber(ValueOf(text) + change);
  return text;
}

TEST(DecimalField, TheValueIsTheLeadingNumberOfTheText) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {{"1234", 1234}, {" 12", 12}, {"12abc", 12},  {"", 0},    {"abc", 0},
               {"-7", -7},     {"+5", 5},   {"12.5", 12.5}, {"1e3", 1}, {"0012", 12}};
  for (const Case& c : cases) {
    DecimalField field(c.text);
    EXPECT_EQ(field.Value(), c.value) << "[" << c.text << "]";
    EXPECT_EQ(field.Text(), c.text) << "[" << c.text << "]";
  }
  EXPECT_EQ(DecimalField().Value(), 0);
  EXPECT_EQ(DecimalField().Text(), "");
}

// Held as a number, the field gives the text it would have held had each
// change been written into it.
TEST(DecimalField, ChangesSumToTheTextOfEachChangeWrittenBack) {
  struct Case {
    std::string text;
    std::vector<double> changes;
  } cases[] = {
      {"1000", {-300}},
      {"1000", {-300, -300, 600, -300}},
      {"0012", {0}},
      {"abc", {-5, 5}},
      {"", {0}},
      {"5000", {-300, -300, -300, -300, 600}},
      {"12.5", {1, -100, 0.25}},
      {"99999999", {1, 1, -2}},
      {"-9999999", {-1}},
      {"300", {-300}},
      {"0", {-0.0}},
  };
  for (const Case& c : cases) {
    DecimalField field(c.text);
    double sum = ValueOf(c.text);
    for (double change : c.changes) {
      field.Add(change);
      sum += change;
    }
    EXPECT_EQ(field.Text(), RewrittenAtEachChange(c.text, c.changes)) << "[" << c.text << "]";
    EXPECT_EQ(field.Value(), sum) << "[" << c.text << "]";
  }
}

}  // namespace
}  // namespace wmbls
