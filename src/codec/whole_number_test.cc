/*
 * Runs WholeNumber over a table of texts and expected results, covering signs, blanks, trailing
 * characters and the upper edge of int.
 */
#include "codec/whole_number.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

TEST(WholeNumber, ReadsAWholeNumberAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // A blank is accepted before the digits but not after them, since std::stoi skips only leading
  // ones. The pair 2147483647 and 2147483648 straddles the largest 32-bit int.
  for (const Case& c : std::initializer_list<Case>{{"7", 7},
                                                   {"-3", -3},
                                                   {" 12", 12},
                                                   {"+5", 5},
                                                   {"2147483647", 2147483647},
                                                   {"", std::nullopt},
                                                   {"x", std::nullopt},
                                                   {"12x", std::nullopt},
                                                   {"12 ", std::nullopt},
                                                   {"1.5", std::nullopt},
                                                   {"2147483648", std::nullopt}}) {
    EXPECT_EQ(WholeNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace wmbls
