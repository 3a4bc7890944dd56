/*
 * Turns raw call log text into a table of each board's newest calls and prints it. CallsOfLogs
 * merges the lines of the logs by time and pairs each end with its call, MarkLostCalls then
 * decides which calls without an end are over, and LastCallersTable lays out the rows. JudgedCalls
 * runs the first two steps, and runs them again on a second reading when a node lock was found
 * free, because logs and locks cannot be read at one instant. NodeLockReadings carries the lock
 * state between those two passes, so the logs must be reread before its ReadAgain is called.
 */
#include "monitor/last_callers.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "common/text.h"
#include "monitor/who_is_on.h"
#include "platform/call_log.h"
#include "platform/node_locks.h"
#include "platform/process.h"

namespace wmbls {
namespace {

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Pads UTF-8 text to `width` characters (cutting it there), counting each
// character once however many bytes it takes.
std::string PadText(const std::string& text, size_t width) {
  std::string out;
  size_t characters = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) {
      // The lead byte alone gives the length: in "José" the last letter starts with 0xC3, so its
      // two bytes are taken together and the text counts as 4 characters.
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    // Checked before a character is added, so the count never passes `width` and the subtraction
    // in the return cannot wrap around.
    if (characters == width) break;
    out += text.substr(i, length);
    ++characters;
    i += length;
  }
  return out + std::string(width - characters, ' ');
}

std::string Known(const std::string& text) { return text.empty() ? "-" : text; }

// "2026-05-14 21:03" in the zone of the call's line.
std::string CameInText(const LoggedCall& call) {
  // For a call known only by its end, `first` is that end line, so the zone offset comes from
  // there.
  if (!call.first.time) return "-";
  std::string iso = IsoTime(LogTimeAt(call.cameIn, call.first.time->utcOffsetMinutes));
  return iso.substr(0, 10) + " " + iso.substr(11, 5);
}

// "6:33", or "1:02:03" from an hour on.
std::string LengthText(int64_t seconds) {
  if (seconds < 3600) return ClockText(seconds / 60, seconds % 60);
  return DurationText(seconds);
}

using CallKey = std::tuple<std::string, std::optional<int>, std::string>;

CallKey KeyOf(const CallLine& line) { return {line.board, line.node, line.user}; }

}  // namespace

std::vector<LoggedCall> CallsOfLogs(const std::vector<std::string>& texts) {
  struct Read {
    CallLine line;
    int64_t at;
    size_t order;
  };
  std::vector<Read> lines;
  for (const std::string& text : texts) {
    std::istringstream in(text);
    // Starts anew for each log, so lines ahead of a log's first time get 0 and sort before all
    // dated ones.
    int64_t last = 0;  // a line without a time of its own: the one before it
    for (std::string raw; std::getline(in, raw);) {
      std::optional<CallLine> line = ParseCallLine(raw);
      if (!line || line->kind == CallLine::Kind::kReport) continue;
      if (line->time) last = SecondsSinceEpoch(*line->time);
      lines.push_back({*line, last, lines.size()});
    }
  }
  // Merges logs given in any order. Stability matters: a call turned away can come in and end
  // within the same second, and its end must stay behind its first line to be paired.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Read& a, const Read& b) { return a.at < b.at; });
  std::vector<LoggedCall> calls;
  std::map<CallKey, size_t> open;  // the call of each board, node and user awaiting its end
  for (const Read& read : lines) {
    if (read.line.kind == CallLine::Kind::kIn) {
      // A newer call with the same key takes the place of an older one still waiting, so the next
      // end goes to the newer and the older stays without an end.
      open[KeyOf(read.line)] = calls.size();
      calls.push_back({read.line, std::nullopt, read.at, read.order});
      continue;
    }
    auto waiting = open.find(KeyOf(read.line));
    if (waiting != open.end()) {
      calls[waiting->second].end = read.line;
      // Once paired, the call no longer waits; a second end with the same key becomes a call of
      // its own instead of overwriting this one.
      open.erase(waiting);
    } else {
      // An end at 22:20:00 after 1:02:03 gives a start of 21:17:57. The call is appended at its
      // end's place, so `calls` is not strictly in order of `cameIn`.
      calls.push_back({read.line, read.line, read.at - read.line.seconds, read.order});
    }
  }
  return calls;
}

void MarkLostCalls(std::vector<LoggedCall>& calls, const NodeNowOf& nodeNow) {
  // From the latest call back, each board's nodes that a later call came
  // in on.
  std::vector<size_t> byTime(calls.size());
  // Sorts indexes rather than the calls, so the caller's vector keeps its order.
  for (size_t i = 0; i < calls.size(); ++i) byTime[i] = i;
  std::stable_sort(byTime.begin(), byTime.end(),
                   [&](size_t a, size_t b) { return calls[a].cameIn < calls[b].cameIn; });
  std::set<std::pair<std::string, int>> servedLater;
  for (auto i = byTime.rbegin(); i != byTime.rend(); ++i) {
    LoggedCall& call = calls[*i];
    // Without a node there is no lock to ask about and no later call to compare with, so `lost`
    // stays false.
    if (!call.first.node) continue;
    std::pair<std::string, int> node{call.first.board, *call.first.node};
    // A later call settles the matter before `nodeNow` is asked, so at most one question is put
    // for each node.
    if (!call.end)
      call.lost =
          servedLater.count(node) != 0 || nodeNow(node.first, node.second) == NodeNow::kFree;
    // Added only after the check, or a call would count as its own successor. Ended calls are
    // added too, since they also prove that the node moved on.
    servedLater.insert(node);
  }
}

std::vector<std::string> LastCallersTable(const std::vector<LoggedCall>& calls, size_t count,
                                          const std::string& board) {
  // Holds pointers into `calls`, which stays unchanged while the table is built.
  std::vector<const LoggedCall*> newest;
  for (const LoggedCall& call : calls)
    if (board.empty() || call.first.board == board) newest.push_back(&call);
  std::stable_sort(newest.begin(), newest.end(), [](const LoggedCall* a, const LoggedCall* b) {
    // Calls that came in at the same second fall back on reading order, the line read later shown
    // first.
    return a->cameIn != b->cameIn ? a->cameIn > b->cameIn : a->order > b->order;
  });
  std::vector<std::string> boards;
  std::map<std::string, std::vector<const LoggedCall*>> ofBoard;
  for (const LoggedCall* call : newest) {
    // As `newest` is already sorted, the first call met of a board is its latest, which puts the
    // boards in order of their latest call.
    std::vector<const LoggedCall*>& list = ofBoard[call->first.board];
    if (list.empty()) boards.push_back(call->first.board);
    if (list.size() < count) list.push_back(call);
  }
  std::vector<std::string> table;
  table.push_back(PadText("Came in", 16) + " " + RightAligned("Node", 5) + "  " +
                  PadText("BBS user", 22) + " " + PadText("Game name", 16) + " " +
                  PadText("From", 22) + " " + RightAligned("Time", 7) + "  Ended");
  for (const std::string& shown : boards) {
    table.push_back(BoardLine(shown));
    for (const LoggedCall* call : ofBoard[shown]) {
      const CallLine& first = call->first;
      std::string length = call->end ? LengthText(call->end->seconds) : "-";
      // A logged end wins over the `lost` mark.
      std::string ended = call->end    ? CallEndingName(call->end->ending)
                          : call->lost ? "lost"
                                       : "on";
      table.push_back(PadText(CameInText(*call), 16) + " " +
                      RightAligned(first.node ? std::to_string(*first.node) : "-", 5) + "  " +
                      PadText(Known(first.user), 22) + " " +
                      PadText(Known(call->end ? call->end->game : first.game), 16) + " " +
                      PadText(Known(first.peer), 22) + " " + RightAligned(length, 7) + "  " +
                      ended);
    }
  }
  return table;
}

namespace {

// This machine's node locks of the boards asked of, each board read when
// first asked. Read again, a node is free only when it was free both times
// and busy when it was busy either time.
class NodeLockReadings {
 public:
  explicit NodeLockReadings(LocksReader readLocks) : readLocks_(std::move(readLocks)) {}

  NodeNow operator()(const std::string& board, int node) {
    NodeNow now = Reading(boards_, board, node);
    if (!readAgain_) {
      anyFree_ = anyFree_ || now == NodeNow::kFree;
      return now;
    }
    // A board not asked about in the first pass has no earlier reading, so the present one stands
    // alone. Otherwise both must agree on free: not known and then free gives not known, free and
    // then held gives busy.
    NodeNow earlier = first_.count(board) != 0 ? Reading(first_, board, node) : now;
    if (earlier == NodeNow::kBusy || now == NodeNow::kBusy) return NodeNow::kBusy;
    return earlier == NodeNow::kFree && now == NodeNow::kFree ? NodeNow::kFree : NodeNow::kNotKnown;
  }

  // Whether a node asked of was free.
  bool AnyFree() const { return anyFree_; }

  // Keeps the boards' first readings; the boards are read anew when asked.
  void ReadAgain() {
    first_ = std::move(boards_);
    // A moved-from map has unspecified contents; clearing it ensures that each board's locks are
    // read anew.
    boards_.clear();
    readAgain_ = true;
  }

 private:
  using Boards = std::map<std::string, std::optional<std::map<int, NodeLock>>>;

  NodeNow Reading(Boards& boards, const std::string& board, int node) {
    auto read = boards.find(board);
    // A failed reading is stored as well, so an unreadable board is not tried again within the
    // same pass.
    if (read == boards.end()) read = boards.emplace(board, readLocks_(board)).first;
    if (!read->second) return NodeNow::kNotKnown;
    auto lock = read->second->find(node);
    if (lock == read->second->end()) return NodeNow::kNotKnown;
    return lock->second == NodeLock::kFree ? NodeNow::kFree : NodeNow::kBusy;
  }

  LocksReader readLocks_;
  Boards boards_;
  Boards first_;  // the first readings, once read again
  bool anyFree_ = false;
  bool readAgain_ = false;
};

// The texts of the logs at `paths`; false when one cannot be read, which
// is told when `tell` (the first reading).
bool ReadLogs(const std::vector<std::string>& paths, bool tell, std::vector<std::string>& texts) {
  bool all = true;
  for (const std::string& path : paths) {
    std::string problem;
    if (std::optional<std::string> text = ReadCallLog(path, problem)) {
      texts.push_back(*text);
    } else {
      if (tell) WriteErrorLine("wmbls-monitor: " + problem + ".");
      // Goes on to the remaining logs, so their calls can still be shown.
      all = false;
    }
  }
  return all;
}

}  // namespace

std::vector<LoggedCall> JudgedCalls(const LogsReader& readLogs, bool again,
                                    const LocksReader& readLocks, bool& allRead) {
  std::vector<std::string> texts;
  allRead = readLogs(texts);
  std::vector<LoggedCall> calls = CallsOfLogs(texts);
  NodeLockReadings locks(readLocks);
  // Passed by reference because std::function would copy the object, and the free node noted in
  // the copy would be missing from AnyFree below.
  MarkLostCalls(calls, std::ref(locks));
  if (!allRead || !again || !locks.AnyFree()) return calls;
  std::vector<std::string> later;
  // When the second reading fails, the calls judged from the first stand, and `allRead` still
  // speaks of the first.
  if (!readLogs(later)) return calls;
  locks.ReadAgain();
  calls = CallsOfLogs(later);
  MarkLostCalls(calls, std::ref(locks));
  return calls;
}

int ShowLastCallers(const std::vector<std::string>& logs, size_t count, const std::string& board) {
  std::vector<std::string> read = logs.empty() ? CallLogsIn(kCallLogDirectory) : logs;
  if (read.empty()) {
    WriteOutputLine(std::string("No call logs in ") + kCallLogDirectory +
                    " (name one with --log <file>).");
    return 0;
  }
  bool first = true;  // what cannot be read is told the first time
  bool allRead = true;
  // Standard input can be consumed only once, so naming "-" among the logs rules out the second
  // reading.
  std::vector<LoggedCall> calls = JudgedCalls(
      [&](std::vector<std::string>& texts) {
        bool tell = first;
        first = false;
        return ReadLogs(read, tell, texts);
      },
      std::find(read.begin(), read.end(), "-") == read.end(), NodeLocksIn, allRead);
  int status = allRead ? 0 : 1;
  std::vector<std::string> table = LastCallersTable(calls, count, board);
  // The heading is always there, so a size of 1 means no call was found, or none of the board
  // asked for.
  if (table.size() == 1) {
    std::string named;
    for (const std::string& path : read) named += (named.empty() ? "" : ", ") + path;
    WriteOutputLine("No calls in " + named + ".");
    return status;
  }
  for (const std::string& line : table) WriteOutputLine(line);
  return status;
}

}  // namespace wmbls
