#include "monitor/last_callers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wmbls {
namespace {

// Two logs of one board and a call of another board's: the current log,
// and the rotated one before it, whose last call's end went to the new
// file after the rotation.
const std::string kRotated =
    "2026-05-14T20:40:00+02:00 call in board=/srv/quorvex node=1 user=\"Velma Ortiz\" "
    "game=\"Velvet Moth\" peer=203.0.113.8:5000\n"
    "2026-05-14T20:45:10+02:00 call end board=/srv/quorvex node=1 user=\"Velma Ortiz\" "
    "game=\"Velvet Moth\" peer=203.0.113.8:5000 duration=0:05:10 ended=time-up\n"
    "2026-05-14T20:50:00+02:00 call in board=/srv/quorvex node=2 user=\"Rex Doyle\" game=\"Rex "
    "Glover\" peer=203.0.113.9:5001\n";
const std::string kCurrent =
    "2026-05-14T20:51:00+02:00 call end board=/srv/quorvex node=2 user=\"Rex Doyle\" game=\"Rex "
    "Glover\" peer=203.0.113.9:5001 duration=0:01:00 ended=hung-up\n"
    "wmbls-launch: every node from 1 to 8 is busy\n"
    "2026-05-14T20:58:00+02:00 call in board=/srv/quorvex node=- user=\"Tess Whitfield\" game=- "
    "peer=203.0.113.5:40090\n"
    "2026-05-14T20:58:00+02:00 call end board=/srv/quorvex node=- user=\"Tess Whitfield\" game=- "
    "peer=203.0.113.5:40090 duration=0:00:00 ended=busy\n"
    "2026-05-14T21:03:07+02:00 call in board=/srv/quorvex node=3 user=\"Tess Whitfield\" "
    "game=\"Tessa Tumble\" peer=203.0.113.5:40112\n"
    "2026-05-14T21:04:10+02:00 report board=/srv/quorvex node=3 text=\"Sysop: something\"\n"
    "2026-05-14T21:05:00+02:00 call in board=/srv/other node=1 user=\"Bob Jones\" game=Bobby "
    "peer=-\n"
    "2026-05-14T21:09:40+02:00 call end board=/srv/quorvex node=3 user=\"Tess Whitfield\" "
    "game=\"Tessa Tumble\" peer=203.0.113.5:40112 duration=0:06:33 ended=left\n"
    "2026-05-14T21:12:00+02:00 call in board=/srv/quorvex node=2 user=\"Neil Bramley\" "
    "game=\"Professor Nib\" peer=203.0.113.7:6000\n"
    "2026-05-14T22:20:00+02:00 call end board=/srv/quorvex node=1 user=\"Pete Nolan\" "
    "game=\"Penniless Pete\" peer=- duration=1:02:03 ended=idle\n";

const std::string kHeading =
    "Came in           Node  BBS user               Game name        From                      "
    "Time  Ended";

TEST(LastCallers, TheLatestCallsOfEachBoardNewestFirst) {
  std::vector<LoggedCall> calls = CallsOfLogs({kCurrent, kRotated});
  ASSERT_EQ(calls.size(), 7u);
  std::vector<std::string> table = LastCallersTable(calls, 5);
  // The rows: an end whose first line is not in the logs (its start
  // reckoned back), a call still under way, a call left, one turned away,
  // one whose first line is in the rotated log and its end in the new one;
  // then the other board's call under way.
  const std::string expected = kHeading + R"(
/srv/quorvex:
2026-05-14 21:17     1  Pete Nolan             Penniless Pete   -                      1:02:03  idle
2026-05-14 21:12     2  Neil Bramley           Professor Nib    203.0.113.7:6000             -  on
2026-05-14 21:03     3  Tess Whitfield         Tessa Tumble     203.0.113.5:40112         6:33  left
2026-05-14 20:58     -  Tess Whitfield         -                203.0.113.5:40090         0:00  busy
2026-05-14 20:50     2  Rex Doyle              Rex Glover       203.0.113.9:5001          1:00  hung-up
/srv/other:
2026-05-14 21:05     1  Bob Jones              Bobby            -                            -  on)";
  std::string joined;
  for (const std::string& line : table) joined += (joined.empty() ? "" : "\n") + line;
  EXPECT_EQ(joined, expected);
}

TEST(LastCallers, OneBoardAndFewerCalls) {
  std::vector<LoggedCall> calls = CallsOfLogs({kRotated, kCurrent});
  std::vector<std::string> table = LastCallersTable(calls, 2, "/srv/quorvex");
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1], "/srv/quorvex:");
  EXPECT_EQ(table[2].substr(0, 20), "2026-05-14 21:17    ");
  EXPECT_EQ(table[3].substr(0, 20), "2026-05-14 21:12    ");
  EXPECT_EQ(LastCallersTable(calls, 5, "/srv/none"), std::vector<std::string>{kHeading});
  EXPECT_TRUE(CallsOfLogs({"", "no call lines\nat all\n"}).empty());
}

// A call's first line and its end, at minutes past 20:00 of one day.
std::string InLine(int minute, const std::string& board, const std::string& node,
                   const std::string& user) {
  char time[32];
  std::snprintf(time, sizeof time, "2026-05-14T20:%02d:00+02:00", minute);
  return std::string(time) + " call in board=" + board + " node=" + node + " user=" + user +
         " game=" + user + "_G peer=-\n";
}
std::string EndLine(int minute, const std::string& board, const std::string& node,
                    const std::string& user, const std::string& ended) {
  char time[32];
  std::snprintf(time, sizeof time, "2026-05-14T20:%02d:00+02:00", minute);
  return std::string(time) + " call end board=" + board + " node=" + node + " user=" + user +
         " game=" + user + "_G peer=- duration=0:01:00 ended=" + ended + "\n";
}

// Each call's BBS user and how it ends in the table ("Ended"), newest
// first.
std::vector<std::string> EndedIn(const std::vector<LoggedCall>& calls) {
  std::vector<std::string> ended;
  for (const std::string& line : LastCallersTable(calls, 100))
    if (line.size() > 24 && line[0] == '2')
      ended.push_back(line.substr(24, line.find(' ', 24) - 24) + " " +
                      line.substr(line.rfind(' ') + 1));
  return ended;
}

// The same, the logs read in the order given and the nodes as `nodes` tells
// them (others not known); `asked` gets the nodes asked of.
std::vector<std::string> EndedOf(const std::vector<std::string>& logs,
                                 const std::map<std::pair<std::string, int>, NodeNow>& nodes,
                                 std::set<std::pair<std::string, int>>& asked) {
  std::vector<LoggedCall> calls = CallsOfLogs(logs);
  MarkLostCalls(calls, [&](const std::string& board, int node) {
    asked.insert({board, node});
    auto known = nodes.find({board, node});
    return known == nodes.end() ? NodeNow::kNotKnown : known->second;
  });
  return EndedIn(calls);
}

// A call without an end is lost once a later call came in on its board
// and node, or once its node is free; else it may still be on.
TEST(LastCallers, ACallWithoutAnEndIsLostOnlyWhenItIsKnownToBeOver) {
  const std::string a = "/srv/a", b = "/srv/b";
  const NodeNow busy = NodeNow::kBusy, free = NodeNow::kFree;
  const struct Case {
    const char* what;
    std::vector<std::string> logs;
    std::map<std::pair<std::string, int>, NodeNow> nodes;
    std::vector<std::string> ended;
    std::set<std::pair<std::string, int>> asked;
  } cases[] = {
      {"ended, on a free node",
       {InLine(1, a, "1", "Ann") + EndLine(2, a, "1", "Ann", "left")},
       {{{a, 1}, free}},
       {"Ann left"},
       {}},
      {"no end, then a later call on the same node (itself on, the node busy)",
       {InLine(1, a, "1", "Ann") + InLine(5, a, "1", "Bob")},
       {{{a, 1}, busy}},
       {"Bob on", "Ann lost"},
       {{a, 1}}},
      {"no end, then the same caller again on the same node: the end is the later call's",
       {InLine(1, a, "1", "Ann") + InLine(5, a, "1", "Ann") + EndLine(6, a, "1", "Ann", "left")},
       {},
       {"Ann left", "Ann lost"},
       {}},
      {"no end, later calls on another node and on the same node of another board",
       {InLine(1, a, "1", "Ann") + InLine(5, a, "2", "Bob") + EndLine(6, a, "2", "Bob", "left"),
        InLine(7, b, "1", "Cat") + EndLine(8, b, "1", "Cat", "idle")},
       {},
       {"Cat idle", "Bob left", "Ann on"},
       {{a, 1}}},
      {"no end, the node busy", {InLine(1, a, "3", "Ann")}, {{{a, 3}, busy}}, {"Ann on"}, {{a, 3}}},
      {"no end, the node free",
       {InLine(1, a, "3", "Ann")},
       {{{a, 3}, free}},
       {"Ann lost"},
       {{a, 3}}},
      {"no end, the node not known (another machine's board, a lock not read)",
       {InLine(1, a, "3", "Ann")},
       {{{a, 4}, free}, {{b, 3}, free}},
       {"Ann on"},
       {{a, 3}}},
      {"no end and no node", {InLine(1, a, "-", "Ann")}, {}, {"Ann on"}, {}},
      {"across a rotation: the later call in the new log, and a call's end in it paired",
       {EndLine(12, a, "2", "Dan", "hung-up") + InLine(13, a, "1", "Bob"),
        InLine(1, a, "1", "Ann") + InLine(9, a, "2", "Dan")},
       {{{a, 1}, busy}, {{a, 2}, free}},
       {"Bob on", "Dan hung-up", "Ann lost"},
       {{a, 1}}},
  };
  for (const Case& c : cases) {
    std::set<std::pair<std::string, int>> asked;
    EXPECT_EQ(EndedOf(c.logs, c.nodes, asked), c.ended) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
  }
}

// The logs and the locks read twice where a node was free: a call that
// ends or comes in meanwhile is not taken for lost.
TEST(LastCallers, ANodeIsFreeOnlyWhenFreeBeforeAndAfterTheLogsReadAgain) {
  const std::string a = "/srv/a";
  const NodeLock held = NodeLock::kHeldHere, free = NodeLock::kFree;
  const struct Case {
    const char* what;
    std::vector<std::string> logs;               // each reading's, the last one for the rest
    std::vector<std::map<int, NodeLock>> locks;  // each reading's of board a
    bool again;
    std::vector<std::string> ended;
    size_t logReadings, lockReadings;
  } cases[] = {
      {"a call ends in order between the reading of its log and of its lock",
       {InLine(1, a, "1", "Ann"), InLine(1, a, "1", "Ann") + EndLine(2, a, "1", "Ann", "left")},
       {{{1, free}}},
       true,
       {"Ann left"},
       2,
       1},  // ended, it needs no second look at its lock
      {"the same from standard input, read once",
       {InLine(1, a, "1", "Ann"), InLine(1, a, "1", "Ann") + EndLine(2, a, "1", "Ann", "left")},
       {{{1, free}}},
       false,
       {"Ann lost"},
       1,
       1},
      {"a call comes in on a node free at the first reading",
       {InLine(1, a, "2", "Cat"), InLine(1, a, "2", "Cat") + InLine(5, a, "1", "Bob")},
       {{{1, free}, {2, free}}, {{1, held}, {2, free}}},
       true,
       {"Bob on", "Cat lost"},
       2,
       2},
      {"a call ends after the second reading of its log",
       {InLine(1, a, "1", "Ann") + InLine(2, a, "2", "Cat")},
       {{{1, held}, {2, free}}, {{1, free}, {2, free}}},
       true,
       {"Cat lost", "Ann on"},
       2,
       2},
      {"a node the first reading could not read",
       {InLine(1, a, "1", "Ann") + InLine(2, a, "2", "Cat")},
       {{{2, free}}, {{1, free}, {2, free}}},
       true,
       {"Cat lost", "Ann on"},
       2,
       2},
      {"no node free: each read once",
       {InLine(1, a, "1", "Ann")},
       {{{1, held}}, {{1, free}}},
       true,
       {"Ann on"},
       1,
       1},
  };
  for (const Case& c : cases) {
    size_t logReadings = 0, lockReadings = 0;
    bool allRead = false;
    std::vector<LoggedCall> calls = JudgedCalls(
        [&](std::vector<std::string>& texts) {
          texts.push_back(c.logs[std::min(logReadings++, c.logs.size() - 1)]);
          return true;
        },
        c.again,
        [&](const std::string& board) -> std::optional<std::map<int, NodeLock>> {
          EXPECT_EQ(board, a) << c.what;
          return c.locks[std::min(lockReadings++, c.locks.size() - 1)];
        },
        allRead);
    EXPECT_TRUE(allRead) << c.what;
    EXPECT_EQ(EndedIn(calls), c.ended) << c.what;
    EXPECT_EQ(logReadings, c.logReadings) << c.what;
    EXPECT_EQ(lockReadings, c.lockReadings) << c.what;
  }
}

// A log that cannot be read the first time is told, and nothing is read
// again; the second time, the first reading stands.
TEST(LastCallers, ALogNotReadIsNotReadAgain) {
  const std::string ann = InLine(1, "/srv/a", "1", "Ann");
  auto freeNode = [](const std::string&) -> std::optional<std::map<int, NodeLock>> {
    return std::map<int, NodeLock>{{1, NodeLock::kFree}};
  };
  for (bool failsFirst : {true, false}) {
    size_t readings = 0;
    bool allRead = true;
    std::vector<LoggedCall> calls = JudgedCalls(
        [&](std::vector<std::string>& texts) {
          bool fails = (readings++ == 0) == failsFirst;
          if (!fails) texts.push_back(ann);
          return !fails;
        },
        true, freeNode, allRead);
    EXPECT_EQ(allRead, !failsFirst);
    EXPECT_EQ(readings, failsFirst ? 1u : 2u);
    EXPECT_EQ(EndedIn(calls),
              failsFirst ? std::vector<std::string>{} : std::vector<std::string>{"Ann lost"});
  }
}

// A lost call keeps the table's columns: no length, "lost" where "on" was.
TEST(LastCallers, ALostCallKeepsTheColumns) {
  std::vector<LoggedCall> calls = CallsOfLogs({kCurrent, kRotated});
  MarkLostCalls(calls, [](const std::string& board, int node) {
    return board == "/srv/quorvex" && node == 2 ? NodeNow::kFree : NodeNow::kBusy;
  });
  std::vector<std::string> table = LastCallersTable(calls, 2, "/srv/quorvex");
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[3],
            "2026-05-14 21:12     2  Neil Bramley           Professor Nib    203.0.113.7:6000     "
            "        -  lost");
}

// Names in UTF-8 take their columns by characters, not bytes; longer ones
// are cut to the column.
TEST(LastCallers, ColumnsCountCharacters) {
  std::vector<LoggedCall> calls = CallsOfLogs(
      {"2026-01-02T03:04:05Z call end board=/b node=7 user=\"Jos\xc3\xa9 \xe2\x98\xba\" "
       "game=\"An Extraordinarily Long Name\" peer=- duration=0:00:09 ended=error cause=x\n"});
  std::vector<std::string> table = LastCallersTable(calls, 1);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(
      table[2],
      "2026-01-02 03:03     7  Jos\xc3\xa9 \xe2\x98\xba                 An Extraordinari -      "
      "                   0:09  error");
}

}  // namespace
}  // namespace wmbls
