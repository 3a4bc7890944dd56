// The top of a visit: the start-up, the shop, and whichever exit or error
// handler cuts it short, until the program ends.
#pragma once

#include <functional>

namespace wmbls {

struct Visit;

// Runs a whole visit. Returns the exit status (always 0).
int RunVisit(Visit& visit);
// The same with `entry` in place of the start-up: one routine run the way a
// visit runs it, an error ending it with the report it calls for.
int RunVisit(Visit& visit, std::function<void()> entry);

}  // namespace wmbls
