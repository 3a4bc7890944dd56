// Offering the players whose names hold what the caller typed.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// Offers each player of the name list whose name holds `partial` and
// returns the one the caller confirms (foundPlayer then describes it), or
// empty text.
std::string FindPlayerByPartialName(Visit& visit, const std::string& partial);

}  // namespace wmbls
