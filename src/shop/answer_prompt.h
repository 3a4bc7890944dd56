// The two-way answer Glitch asks for when he hands over a delivery.
#pragma once

#include <string>

namespace wmbls {

struct CallerLine;
struct ShopVisit;

// Shows the two choices and the arrow, then waits until "1" or "2" comes;
// other keys are ignored (echoed when printable). With
// lineBreakAfterEachKey every key, valid or not, is followed by a line
// break. Returns "1" or "2".
std::string AskOneOrTwo(CallerLine& line, const std::string& first, const std::string& second,
                        bool lineBreakAfterEachKey);

}  // namespace wmbls
