/*
 * Lists the running visits board by board, with the nodes held by other hosts and notes on sockets
 * that gave no status. ShowWhoIsOn probes the sockets one after another, sorts the answers and
 * prints a block for each host directory. The probing also fills the map from board id to host
 * directory, so the stale sockets, which can tell only an id, are summed up after it. Notes come
 * last and do not change the exit status.
 */
#include "monitor/who_is_on.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "codec/cp437.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "monitor/node_link.h"
#include "platform/disk.h"
#include "platform/node_locks.h"
#include "platform/process.h"
#include "platform/runtime_dir.h"

namespace wmbls {
namespace {

constexpr int kAnswerMs = 2000;

// Text as wide as the column or wider is returned whole, so a long number shifts the line rather
// than losing digits.
std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The BBS user the node's modem file names (the host writes it for each
// visit, in the shared host directory), or "?".
std::string CallerOfNode(Disk& host, int node) {
  // An exception from reading or parsing ends here, so one bad modem file costs a name and not the
  // whole list.
  try {
    ItemReader modem(host.ReadFile("MODEM." + std::to_string(node)));
    return modem.NextText();
  } catch (const std::exception&) {
    return "?";
  }
}

}  // namespace

std::string MinutesAndSeconds(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  return ClockText(seconds / 60, seconds % 60);
}

// The widths must match those in WhoLine: "Node" and two spaces cover the 4 places of the number
// and its gap, then come 22, 16, 9, 7 and 6.
std::string WhoHeading() {
  return "Node  " + PadField("BBS user", 22) + " " + PadField("Game name", 16) + " " +
         PadField("Where", 9) + " " + RightAligned("Left", 7) + " " + RightAligned("Idle", 6);
}

std::string WhoLine(const VisitStatus& status) {
  std::string left = ClockText(status.minutesLeft, status.secondsLeft);
  // Names are padded before the conversion, while one byte is still one character. In UTF-8 a code
  // page 437 glyph can take several bytes, and padding by size would then break the columns.
  return RightAligned(std::to_string(status.node), 4) + "  " +
         Cp437ToUtf8(PadField(status.bbsUserName, 22)) + " " +
         Cp437ToUtf8(PadField(status.gameName, 16)) + " " + Cp437ToUtf8(PadField(status.place, 9)) +
         " " + RightAligned(left, 7) + " " + RightAligned(MinutesAndSeconds(status.idleSeconds), 6);
}

std::string ElsewhereLine(int node, const std::string& bbsUserName) {
  return RightAligned(std::to_string(node), 4) + "  " + Cp437ToUtf8(PadField(bbsUserName, 22)) +
         " on another host";
}

std::vector<std::string> NodesOnOtherHosts(const std::string& hostDirectory,
                                           const std::set<int>& here) {
  std::vector<std::string> lines;
  std::unique_ptr<Disk> host = MakeSystemDisk(hostDirectory);
  for (int node : NodesHeldElsewhere(hostDirectory))
    if (here.count(node) == 0) lines.push_back(ElsewhereLine(node, CallerOfNode(*host, node)));
  return lines;
}

std::string ShownDirectory(const std::string& hostDirectory) {
  std::string shown = hostDirectory;
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

std::string BoardLine(const std::string& hostDirectory) {
  return ShownDirectory(hostDirectory) + ":";
}

std::string NodeList(const std::vector<int>& nodes) {
  if (nodes.size() == 1) return "node " + std::to_string(nodes[0]);
  std::string list = "nodes";
  for (size_t i = 0; i < nodes.size(); ++i) {
    // For 1, 2 and 5 the separators are " ", ", " and " and ". The first item is tested first, and
    // a single node has already returned above.
    list += i == 0 ? " " : i + 1 == nodes.size() ? " and " : ", ";
    list += std::to_string(nodes[i]);
  }
  return list;
}

std::string BoardWithNodes(const std::string& hostDirectory, const std::vector<int>& nodes) {
  return BoardLine(hostDirectory) + " " + NodeList(nodes);
}

std::vector<std::string> StaleSocketLines(
    const std::string& directory, const std::vector<NodeSocket>& stale,
    const std::map<std::string, std::string>& hostDirectoryOf) {
  std::vector<std::string> boards;
  std::map<std::string, std::vector<int>> nodesOf;
  for (const NodeSocket& socket : stale) {
    // Looking up a new id creates an empty list, so an empty list marks a board's first socket.
    // `boards` keeps the order of arrival, which the map, sorted by id, would lose.
    if (nodesOf[socket.boardId].empty()) boards.push_back(socket.boardId);
    nodesOf[socket.boardId].push_back(socket.node);
  }
  std::vector<std::string> lines;
  for (const std::string& id : boards) {
    auto known = hostDirectoryOf.find(id);
    std::string named = known != hostDirectoryOf.end() ? ShownDirectory(known->second)
                                                       : "the board with the id " + id;
    const std::vector<int>& nodes = nodesOf[id];
    lines.push_back("stale " + std::string(nodes.size() == 1 ? "socket" : "sockets") + " of " +
                    named + " skipped in " + ShownDirectory(directory) + ": " + NodeList(nodes) +
                    " (no visit runs there; the next visit on a node replaces its socket)");
  }
  return lines;
}

int ShowWhoIsOn(const std::string& directory, const std::string& board) {
  // Sockets carry a board's id and not its directory, so the directory asked for is turned into an
  // id to compare.
  std::string wanted = board.empty() ? "" : BoardId(board);
  std::vector<VisitStatus> visits;
  std::vector<std::string> notes;
  std::vector<NodeSocket> stale;
  // The boards' host directories as their visits or --board name them.
  std::map<std::string, std::string> hostDirectoryOf;
  if (!board.empty()) hostDirectoryOf[wanted] = board;
  for (const NodeSocket& socket : NodeSockets(directory)) {
    if (!wanted.empty() && socket.boardId != wanted) continue;
    // The limit holds for the greeting and then again for the status, so one visit that greets and
    // falls silent can hold up the list for up to about 4 seconds.
    VisitProbe probe = ProbeVisit(socket.path, kAnswerMs);
    if (probe.status) {
      visits.push_back(*probe.status);
      // emplace keeps an entry that is already there, so the directory given with --board, or by
      // the board's first visit to answer, stands.
      hostDirectoryOf.emplace(socket.boardId, probe.status->hostDirectory);
    } else if (probe.outcome == NodeLink::Outcome::kStale) {
      stale.push_back(socket);
    } else if (probe.outcome != NodeLink::Outcome::kNoVisit) {  // gone meanwhile: left out
      notes.push_back("node " + std::to_string(socket.node) + ": " + probe.detail);
    }
  }
  for (const std::string& line : StaleSocketLines(directory, stale, hostDirectoryOf))
    notes.push_back(line);
  // The collection of `boards` below relies on this order: it compares a visit only with the last
  // directory added, so unsorted visits could list a board twice.
  std::stable_sort(visits.begin(), visits.end(), [](const VisitStatus& a, const VisitStatus& b) {
    return a.hostDirectory != b.hostDirectory ? a.hostDirectory < b.hostDirectory : a.node < b.node;
  });
  // Each board's visits here, then its nodes busy on other hosts sharing
  // its directory; the board asked for is looked at even without a visit
  // here.
  std::vector<std::string> boards;
  for (const VisitStatus& visit : visits)
    if (boards.empty() || boards.back() != visit.hostDirectory)
      boards.push_back(visit.hostDirectory);
  if (!board.empty() && std::find(boards.begin(), boards.end(), board) == boards.end())
    boards.push_back(board);
  std::vector<std::string> lines;
  for (const std::string& shown : boards) {
    std::set<int> here;
    std::vector<std::string> block;
    for (const VisitStatus& visit : visits) {
      if (visit.hostDirectory != shown) continue;
      here.insert(visit.node);
      block.push_back(WhoLine(visit));
    }
    std::vector<std::string> elsewhere = NodesOnOtherHosts(shown, here);
    // A board asked for that has neither visits nor held nodes gets no heading; `lines` then stays
    // empty and the message below is printed.
    if (block.empty() && elsewhere.empty()) continue;
    lines.push_back(BoardLine(shown));
    lines.insert(lines.end(), block.begin(), block.end());
    lines.insert(lines.end(), elsewhere.begin(), elsewhere.end());
  }
  if (lines.empty()) {
    WriteOutputLine("No visits are running in " + directory + ".");
  } else {
    WriteOutputLine(WhoHeading());
    for (const std::string& line : lines) WriteOutputLine(line);
  }
  for (const std::string& note : notes) WriteOutputLine(note);
  return 0;
}

}  // namespace wmbls
