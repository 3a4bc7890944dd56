#include "monitor/last_callers.h"

#include <gtest/gtest.h>

#include <string>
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
