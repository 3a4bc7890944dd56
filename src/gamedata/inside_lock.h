// One visit at a time for each player: a visit holds the lock of its
// caller's record, INSIDE.<record>.LCK in the module directory, for its
// whole life, so that a second visit of the same player on another node
// cannot undo the first one's changes with its own save.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// The lock file of a player's record.
std::string InsideLockName(const Visit& visit, int recordNumber);

// Takes the lock of the record `recordNumber` for the visit; false when a
// visit on another node holds it.
bool HoldCallersRecord(Visit& visit, int recordNumber);

}  // namespace wmbls
