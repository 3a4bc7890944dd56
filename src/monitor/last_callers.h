// The last callers of each board, from the call log: the board's "last
// callers" screen as a table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codec/call_log.h"

namespace wmbls {

// One call as the log tells it: its first line, and its end when that is
// there (a call under way, or one killed outright, has none).
struct LoggedCall {
  CallLine first;
  std::optional<CallLine> end;
  int64_t cameIn = 0;  // seconds since 1970 (0 when the log tells no time)
  size_t order = 0;    // the place of its first line among all lines read
};

// The calls in `texts` (the logs' contents, in any order), each a pair of
// its lines: an end belongs to the latest call of its board and node (and
// BBS user) that has none yet. An end whose first line was rotated away
// stands alone, its start reckoned from its length.
std::vector<LoggedCall> CallsOfLogs(const std::vector<std::string>& texts);

// The table: its heading, then board by board (in order of their latest
// call) the board's line and its `count` latest calls, newest first; only
// the board whose canonical host directory is `board` when that is not
// empty. Each line as UTF-8, without a line end.
std::vector<std::string> LastCallersTable(const std::vector<LoggedCall>& calls, size_t count,
                                          const std::string& board = "");

// Where the logs are when none is named.
inline constexpr char kCallLogDirectory[] = "/var/log/wmbls";

// Prints the table of the logs at `logs` ("-" for standard input), or of
// those in kCallLogDirectory when none is named. Returns the exit status:
// 1 when a log named cannot be read.
int ShowLastCallers(const std::vector<std::string>& logs, size_t count, const std::string& board);

}  // namespace wmbls
