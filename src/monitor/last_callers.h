// The last callers of each board, from the call log: the board's "last
// callers" screen as a table.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codec/call_log.h"
#include "platform/node_locks.h"

namespace wmbls {

// One call as the log tells it: its first line, and its end when that is
// there (a call under way, or one killed outright, has none).
struct LoggedCall {
  CallLine first;
  std::optional<CallLine> end;
  int64_t cameIn = 0;  // seconds since 1970 (0 when the log tells no time)
  size_t order = 0;    // the place of its first line among all lines read
  bool lost = false;   // no end, but known to be over (MarkLostCalls)
};

// The calls in `texts` (the logs' contents, in any order), each a pair of
// its lines: an end belongs to the latest call of its board and node (and
// BBS user) that has none yet. An end whose first line was rotated away
// stands alone, its start reckoned from its length.
std::vector<LoggedCall> CallsOfLogs(const std::vector<std::string>& texts);

// What is known now of a board's node (the board by its canonical host
// directory): busy, free, or nothing (the board is not reachable from
// here, its node lock cannot be read).
enum class NodeNow { kNotKnown, kBusy, kFree };
using NodeNowOf = std::function<NodeNow(const std::string& board, int node)>;

// Marks lost each call of `calls` (as CallsOfLogs gives them) that has no
// end but is over: a later call came in on its board and node (a node
// serves one call at a time), or `nodeNow` tells that its node is free. A
// call without a node, or on a node not known, may still be under way.
// `nodeNow` is asked only of the nodes of calls that no later call tells.
void MarkLostCalls(std::vector<LoggedCall>& calls, const NodeNowOf& nodeNow);

// Reads the logs, their texts added to `texts`: false when one cannot be
// read.
using LogsReader = std::function<bool(std::vector<std::string>& texts)>;
// Reads a board's node locks, as NodeLocksIn does.
using LocksReader = std::function<std::optional<std::map<int, NodeLock>>(const std::string& board)>;

// The calls of the logs that `readLogs` reads, those without an end judged
// by the node locks that `readLocks` reads, each board's once. A call may
// end, or come in, between the reading of its log and of its lock: where a
// node was free, the logs are read once more when `again` (not standard
// input), then the locks, and a node is free only when it was free both
// times (busy when it was busy either time). `allRead` tells whether the
// first reading read every log.
std::vector<LoggedCall> JudgedCalls(const LogsReader& readLogs, bool again,
                                    const LocksReader& readLocks, bool& allRead);

// The table: its heading, then board by board (in order of their latest
// call) the board's line and its `count` latest calls, newest first; only
// the board whose canonical host directory is `board` when that is not
// empty. A call without an end ends "lost" when marked so, else "on".
// Each line as UTF-8, without a line end.
std::vector<std::string> LastCallersTable(const std::vector<LoggedCall>& calls, size_t count,
                                          const std::string& board = "");

// Where the logs are when none is named.
inline constexpr char kCallLogDirectory[] = "/var/log/wmbls";

// Prints the table of the logs at `logs` ("-" for standard input), or of
// those in kCallLogDirectory when none is named, a call without an end
// judged by this machine's node locks. Returns the exit status: 1 when a
// log named cannot be read.
int ShowLastCallers(const std::vector<std::string>& logs, size_t count, const std::string& board);

}  // namespace wmbls
