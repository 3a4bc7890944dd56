#include "common/text_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace wmbls {
namespace {

TEST(TextFile, EndsAtTheFirstCtrlZ) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"plain\r\ntext\r\n", "plain\r\ntext\r\n"},
      {"art\r\n\x1a"
       "SAUCE00 and more",
       "art\r\n"},
      {"art\x1a\x1a", "art"},
      {"\x1a"
       "nothing before it",
       ""},
      {"", ""},
      // A NUL or a byte above 127 is text like any other.
      {"a\0b\xDB\x1a"
       "c"s,
       "a\0b\xDB"s},
  };
  for (const Case& c : cases) EXPECT_EQ(TextBeforeEndMark(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace wmbls
