/*
 * Prints two numbered choices and loops on WaitKey until the caller presses one of the two digits.
 */
#include "shop/answer_prompt.h"

#include "common/text.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"

namespace wmbls {

std::string AskOneOrTwo(CallerLine& line, const std::string& first, const std::string& second,
                        bool lineBreakAfterEachKey) {
  ShowText(line, "`6  (`#1`6) `3" + first + kCrLf);
  ShowText(line, "`6  (`#2`6) `3" + second + kCrLf);
  ShowText(line, kCrLf + "`6    ---> `5");
  for (;;) {
    std::string key = FoldUpper(WaitKey(line));
    // Stands before the test, so the accepted key gets its line break too.
    if (lineBreakAfterEachKey) ShowText(line, kCrLf);
    if (key == "1" || key == "2") return key;
  }
}

}  // namespace wmbls
