// Who is on: one line per running visit.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/visit_status.h"

namespace wmbls {

// The heading of the list.
std::string WhoHeading();
// One visit's line, as UTF-8 (every byte of the names drawn as its code
// page 437 glyph, so nothing in them acts on the terminal).
std::string WhoLine(const VisitStatus& status);
// Minutes ":" two-digit seconds.
std::string MinutesAndSeconds(int32_t seconds);

// A node busy on another host sharing the board's directory.
std::string ElsewhereLine(int node, const std::string& bbsUserName);
// The lines of the nodes of the board in `hostDirectory` that are busy on
// other hosts (their node locks held by no process of this machine), the
// nodes in `here` left out, each with the BBS user its modem file names.
std::vector<std::string> NodesOnOtherHosts(const std::string& hostDirectory,
                                           const std::set<int>& here);

// The line above a board's visits: its host directory, as UTF-8 with
// control characters shown as "?".
std::string BoardLine(const std::string& hostDirectory);

// Prints the visits with sockets in `directory`, board by board (stale
// sockets and visits that do not answer are reported as such), each board
// with its nodes busy on other hosts; only the board whose canonical host
// directory is `board` when that is not empty, and that one also without
// a visit here. Returns the exit status.
int ShowWhoIsOn(const std::string& directory, const std::string& board = "");

}  // namespace wmbls
