// Who is on: one line per running visit.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime_dir.h"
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

// A directory as UTF-8 with control characters shown as "?".
std::string ShownDirectory(const std::string& hostDirectory);

// The line above a board's visits: its host directory, as UTF-8 with
// control characters shown as "?".
std::string BoardLine(const std::string& hostDirectory);

// "node 3", or "nodes 1, 2 and 5", in the order given.
std::string NodeList(const std::vector<int>& nodes);

// A board in a list of boards: its host directory (as BoardLine shows it)
// and the nodes its visits run on.
std::string BoardWithNodes(const std::string& hostDirectory, const std::vector<int>& nodes);

// The stale sockets of the socket directory `directory` summed up, one
// line per board in the order the sockets come: the board by its host
// directory where `hostDirectoryOf` (board id to host directory) knows it,
// else by its id, then its nodes.
std::vector<std::string> StaleSocketLines(
    const std::string& directory, const std::vector<NodeSocket>& stale,
    const std::map<std::string, std::string>& hostDirectoryOf);

// Prints the visits with sockets in `directory`, board by board (stale
// sockets summed up per board, visits that do not answer each reported as
// such), each board with its nodes busy on other hosts; only the board
// whose canonical host directory is `board` when that is not empty, and
// that one also without a visit here. Returns the exit status.
int ShowWhoIsOn(const std::string& directory, const std::string& board = "");

}  // namespace wmbls
