#include "shop/answer_prompt.h"

#include "common/text.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"

namespace wmbls {

std::string AskOneOrTwo(ShopVisit& visit, const std::string& first, const std::string& second,
                        bool lineBreakAfterEachKey) {
  ShowText(visit.line, "`6  (`#1`6) `3" + first + kCrLf);
  ShowText(visit.line, "`6  (`#2`6) `3" + second + kCrLf);
  ShowText(visit.line, kCrLf + "`6    ---> `5");
  for (;;) {
    std::string key = FoldUpper(WaitKey(visit.line));
    if (lineBreakAfterEachKey) ShowText(visit.line, kCrLf);
    if (key == "1" || key == "2") return key;
  }
}

}  // namespace wmbls
