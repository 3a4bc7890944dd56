// Who is on: one line per running visit.
#pragma once

#include <string>

#include "platform/visit_status.h"

namespace wmbls {

// The heading of the list.
std::string WhoHeading();
// One visit's line, as UTF-8 (every byte of the names drawn as its code
// page 437 glyph, so nothing in them acts on the terminal).
std::string WhoLine(const VisitStatus& status);
// Minutes ":" two-digit seconds.
std::string MinutesAndSeconds(int32_t seconds);

// The line above a board's visits: its host directory, as UTF-8 with
// control characters shown as "?".
std::string BoardLine(const std::string& hostDirectory);

// Prints the visits with sockets in `directory`, board by board (stale
// sockets and visits that do not answer are reported as such); only those
// of the board whose canonical host directory is `board` when that is not
// empty. Returns the exit status.
int ShowWhoIsOn(const std::string& directory, const std::string& board = "");

}  // namespace wmbls
