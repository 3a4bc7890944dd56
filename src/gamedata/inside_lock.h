// One visit at a time for each player: a visit holds the lock of its
// caller's record, INSIDE.<record>.LCK in the module directory, for its
// whole life, so that a second visit of the same player on another node
// cannot undo the first one's changes with its own save.
#pragma once

#include <string>

#include "gamedata/caller_record.h"
#include "session/host_paths.h"

namespace wmbls {

// The lock file of a player's record.
std::string InsideLockName(const HostPaths& paths, int recordNumber);

// Takes the lock of the record `recordNumber` for the caller's visit;
// false when a visit on another node holds it.
bool HoldCallersRecord(GameFiles& files, CallerRecord& caller, int recordNumber);

}  // namespace wmbls
