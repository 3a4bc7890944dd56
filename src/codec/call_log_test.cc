/*
 * Checks the call log's text form against exact strings and then by reading lines back. The tests
 * of lines share the caller built by Call and the stamp kMayEvening, and change only the members
 * they are about. The tests of time compare instants with known counts of seconds and go around
 * through LogTimeAt. Lists of malformed texts check that the parsers return nothing.
 */
#include "codec/call_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wmbls {
namespace {

// The last number is the offset in minutes: 120 is +02:00, so the instant is 19:03:07 UTC.
const LogTime kMayEvening{2026, 5, 14, 21, 3, 7, 120};

// Fills the members a caller's line shows, and leaves seconds, ending and text at their defaults
// for the test to set.
CallLine Call(CallLine::Kind kind) {
  CallLine line;
  line.kind = kind;
  line.board = "/srv/quorvex";
  line.node = 3;
  line.user = "Tess Whitfield";
  line.game = "Tessa Tumble";
  line.peer = "203.0.113.5:40112";
  return line;
}

TEST(CallLogLine, EachKindOfLineInTheDocumentedForm) {
  CallLine in = Call(CallLine::Kind::kIn);
  EXPECT_EQ(FormatCallLine(in, kMayEvening),
            "2026-05-14T21:03:07+02:00 call in board=/srv/quorvex node=3 user=\"Tess Whitfield\" "
            "game=\"Tessa Tumble\" peer=203.0.113.5:40112");

  CallLine end = Call(CallLine::Kind::kEnd);
  // 393 seconds are 6 * 60 + 33, written as 0:06:33.
  end.seconds = 393;
  end.ending = CallEnding::kHungUp;
  EXPECT_EQ(FormatCallLine(end, kMayEvening),
            "2026-05-14T21:03:07+02:00 call end board=/srv/quorvex node=3 user=\"Tess Whitfield\" "
            "game=\"Tessa Tumble\" peer=203.0.113.5:40112 duration=0:06:33 ended=hung-up");

  end.ending = CallEnding::kError;
  end.text = "cannot read /srv/quorvex/data/STUFF.DAT: No such file or directory";
  // Without a stamp the line starts at its kind, with no blank in front.
  EXPECT_EQ(FormatCallLine(end, std::nullopt),
            "call end board=/srv/quorvex node=3 user=\"Tess Whitfield\" game=\"Tessa Tumble\" "
            "peer=203.0.113.5:40112 duration=0:06:33 ended=error cause=\"cannot read "
            "/srv/quorvex/data/STUFF.DAT: No such file or directory\"");

  // User, game and peer are set here, yet the expected line has none of them.
  CallLine report = Call(CallLine::Kind::kReport);
  report.text = "Sysop: Tessa Tumble is already inside on another node.";
  EXPECT_EQ(FormatCallLine(report, kMayEvening),
            "2026-05-14T21:03:07+02:00 report board=/srv/quorvex node=3 text=\"Sysop: Tessa Tumble "
            "is already inside on another node.\"");
}

// What is not known is "-"; a name that is "-" itself, or holds quotes,
// backslashes or the host's code page 437, stays readable and comes back.
TEST(CallLogLine, UnknownsQuotesAndCodePage437) {
  // Node, game and peer are left unset and must each come out as a bare "-", while the duration of
  // 0 is still written in full.
  CallLine busy;
  busy.kind = CallLine::Kind::kEnd;
  busy.board = "/srv/quorvex";
  busy.user = "Tess Whitfield";
  busy.ending = CallEnding::kBusy;
  EXPECT_EQ(FormatCallLine(busy, std::nullopt),
            "call end board=/srv/quorvex node=- user=\"Tess Whitfield\" game=- peer=- "
            "duration=0:00:00 ended=busy");

  CallLine odd = Call(CallLine::Kind::kEnd);
  odd.user = "-";
  odd.game = "Sa\\y \"Hi\"";
  odd.board = "/srv/a\nb";  // no line break ever ends a line early
  // In code page 437 byte 0x82 is an accented e and byte 1 a smiley, so the control code becomes a
  // visible character instead of being lost.
  odd.text = std::string("Jos\x82 \x01");
  odd.ending = CallEnding::kError;
  std::string text = FormatCallLine(odd, std::nullopt);
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_NE(text.find(" user=\"-\" game=\"Sa\\\\y \\\"Hi\\\"\""), std::string::npos) << text;
  EXPECT_NE(text.find(" cause=\"Jos\xc3\xa9 \xe2\x98\xba\""), std::string::npos) << text;
  std::optional<CallLine> back = ParseCallLine(text);
  ASSERT_TRUE(back.has_value());
  // The quotes around "-" make the difference: bare, it would have come back empty.
  EXPECT_EQ(back->user, "-");
  EXPECT_EQ(back->game, "Sa\\y \"Hi\"");
  // The replacement is one way: the line break comes back as "?".
  EXPECT_EQ(back->board, "/srv/a?b");
  EXPECT_EQ(back->text, "Jos\xc3\xa9 \xe2\x98\xba");
}

TEST(CallLogLine, EveryEndingComesBack) {
  for (CallEnding ending :
       {CallEnding::kLeft, CallEnding::kHungUp, CallEnding::kTimeUp, CallEnding::kIdle,
        CallEnding::kCutOff, CallEnding::kBusy, CallEnding::kAlreadyInside,
        CallEnding::kUnknownCaller, CallEnding::kRefused, CallEnding::kError}) {
    CallLine end = Call(CallLine::Kind::kEnd);
    end.ending = ending;
    // 7261 seconds, or 2:01:01, so hours, minutes and seconds are all in play and a mix-up between
    // them would show.
    end.seconds = 3600 * 2 + 61;
    std::optional<CallLine> back = ParseCallLine(FormatCallLine(end, kMayEvening));
    ASSERT_TRUE(back.has_value()) << CallEndingName(ending);
    EXPECT_EQ(back->ending, ending);
    EXPECT_EQ(back->kind, CallLine::Kind::kEnd);
    EXPECT_EQ(back->time, kMayEvening);
    EXPECT_EQ(back->node, 3);
    EXPECT_EQ(back->seconds, 7261);
    EXPECT_EQ(back->user, "Tess Whitfield");
    EXPECT_EQ(back->game, "Tessa Tumble");
    EXPECT_EQ(back->peer, "203.0.113.5:40112");
    // An ending that shares its word with another, or lacks a row in the table, would fail here.
    EXPECT_EQ(CallEndingNamed(CallEndingName(ending)), ending);
  }
  EXPECT_FALSE(CallEndingNamed("gone").has_value());
}

// The journal's own form of the same line: its time, host and program in
// front, the line's words after.
TEST(CallLogLine, JournalLinesAreReadWithTheJournalsTime) {
  // Two bare words, the host and the program, stand between the time and "call end". The offset
  // has no colon, and the bare peer=- must be read as empty.
  std::optional<CallLine> line = ParseCallLine(
      "2026-05-14T21:09:40+0200 bbs wmbls-launch[4711]: call end board=/srv/quorvex node=2 "
      "user=\"Rex Doyle\" game=\"Rex Glover\" peer=- duration=0:01:02 ended=idle");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->time, (LogTime{2026, 5, 14, 21, 9, 40, 120}));
  EXPECT_EQ(line->ending, CallEnding::kIdle);
  EXPECT_EQ(line->node, 2);
  EXPECT_EQ(line->peer, "");
}

TEST(CallLogLine, OtherLinesAreNoCallLines) {
  // The marked entries break one rule each, so each one reaches a different refusal. The first
  // three hold neither "report" nor "call" as a word of its own.
  for (const char* text : {
           "", "Sysop: Tessa Tumble is already inside on another node.",
           "wmbls-launch: every node from 1 to 8 is busy",
           "call in node=3",                                  // no board
           "call end board=/a node=x ended=left",             // no node number
           "call end board=/a node=1 ended=vanished",         // no such ending
           "call end board=/a node=1 duration=5 ended=left",  // no duration
           "report board=/a node=1 text=\"never closed",      // an open quote
           "call board=/a node=1",                            // neither in nor end
           "key=value call in board=/a",                      // a pair before the words
       }) {
    EXPECT_FALSE(ParseCallLine(text).has_value()) << text;
  }
}

TEST(CallLogTime, IsoTimesWithTheirZones) {
  EXPECT_EQ(IsoTime(kMayEvening), "2026-05-14T21:03:07+02:00");
  // Minus 330 minutes must give -05:30, with the sign written once.
  EXPECT_EQ(IsoTime(LogTime{1969, 12, 31, 23, 0, 0, -330}), "1969-12-31T23:00:00-05:30");
  EXPECT_EQ(ParseIsoTime("2026-05-14T21:03:07+02:00"), kMayEvening);
  EXPECT_EQ(ParseIsoTime("2026-05-14T21:03:07+0200"), kMayEvening);
  EXPECT_EQ(ParseIsoTime("2024-02-29T00:00:00Z"), (LogTime{2024, 2, 29, 0, 0, 0, 0}));
  // In turn: a blank for the T, month 13, no zone, an offset of one digit, and no time at all.
  for (const char* bad : {"2026-05-14 21:03:07+02:00", "2026-13-14T21:03:07Z",
                          "2026-05-14T21:03:07", "2026-05-14T21:03:07+2", "tomorrow"})
    EXPECT_FALSE(ParseIsoTime(bad).has_value()) << bad;
  // The same instants as the system's clock counts them.
  EXPECT_EQ(SecondsSinceEpoch(kMayEvening), 1778785387);
  // 23:00 at -05:30 is 04:30 UTC on the next day, and 4.5 * 3600 = 16200: a local date in 1969
  // with a positive count.
  EXPECT_EQ(SecondsSinceEpoch(LogTime{1969, 12, 31, 23, 0, 0, -330}), 16200);
  EXPECT_EQ(SecondsSinceEpoch(LogTime{2024, 2, 29, 0, 0, 0, 0}), 1709164800);
  // And back, in the zone asked for.
  EXPECT_EQ(LogTimeAt(1778785387, 120), kMayEvening);
  EXPECT_EQ(LogTimeAt(16200, -330), (LogTime{1969, 12, 31, 23, 0, 0, -330}));
  // One second before the leap day of 2024 must fall on February 28.
  EXPECT_EQ(LogTimeAt(1709164800 - 1, 0), (LogTime{2024, 2, 28, 23, 59, 59, 0}));
  // The epoch itself, the leap day of 2000, the last second of 2099 and an instant before 1970,
  // where the division must round down.
  for (int64_t at : {int64_t{0}, int64_t{951782400}, int64_t{4102444799}, int64_t{-86401}})
    EXPECT_EQ(SecondsSinceEpoch(LogTimeAt(at, 60)), at) << at;
}

TEST(CallLogTime, Durations) {
  EXPECT_EQ(DurationText(0), "0:00:00");
  EXPECT_EQ(DurationText(393), "0:06:33");
  // Hours are not folded into days and may grow past two digits.
  EXPECT_EQ(DurationText(100 * 3600 + 5), "100:00:05");
  EXPECT_EQ(DurationText(-4), "0:00:00");
  EXPECT_EQ(ParseDuration("0:06:33"), 393);
  EXPECT_EQ(ParseDuration("100:00:05"), 100 * 3600 + 5);
  // In turn: no hours, minutes of one digit, second 60, empty hours, and a letter after the end.
  for (const char* bad : {"6:33", "0:6:33", "0:06:60", ":06:33", "0:06:33s"})
    EXPECT_FALSE(ParseDuration(bad).has_value()) << bad;
}

}  // namespace
}  // namespace wmbls
