// Keys that arrive from the caller in groups, as modern terminals send
// them: pastes, CR LF and CR NUL for Enter, delete for backspace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/prompts.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

using namespace std::string_literals;

using Line = RemoteLine;

struct GroupCase {
  const char* name;
  std::vector<std::string> groups;  // each arrives at once, at its own wait
  std::string oneByOne;             // the same keys typed one at a time, as today
  std::string line;                 // what InputLine (15) returns
  std::string left;                 // what the next readers get
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }
std::string CaseName(const ::testing::TestParamInfo<GroupCase>& info) { return info.param.name; }

class InputGroups : public ::testing::TestWithParam<GroupCase> {};

// The line, the caller's echo and the local screen are those of the keys
// typed one at a time; what followed the Enter is read next.
TEST_P(InputGroups, ReadLikeTheKeysTypedOneByOne) {
  const GroupCase& c = GetParam();
  Line grouped;
  for (const std::string& group : c.groups) grouped.world.Caller(group);
  DrawInputField(grouped.visit.line, 16);
  EXPECT_EQ(InputLine(grouped.visit.line, 15), c.line);

  Line typed;
  typed.world.CallerTypes(c.oneByOne);
  DrawInputField(typed.visit.line, 16);
  EXPECT_EQ(InputLine(typed.visit.line, 15), c.line);
  EXPECT_EQ(grouped.run.Sent(), typed.run.Sent());
  EXPECT_EQ(grouped.run.Row(1), typed.run.Row(1));

  // Whatever followed the Enter, then a key typed later: a line feed or
  // NUL that ended the Enter reaches nobody.
  std::string next;
  for (size_t i = 0; i < c.left.size(); ++i) next += WaitKey(grouped.visit.line);
  EXPECT_EQ(next, c.left);
  grouped.world.Caller("#");
  EXPECT_EQ(WaitKey(grouped.visit.line), "#");
}

const std::string kPaste = "abcdefghijklmnopqrst";

INSTANTIATE_TEST_SUITE_P(
    Caller, InputGroups,
    ::testing::Values(
        GroupCase{"NameAndEnter", {"Rex\r"}, "Rex\r", "Rex", ""},
        GroupCase{"NameAndCrLf", {"Rex\r\n"}, "Rex\r", "Rex", ""},
        GroupCase{"NameAndCrNul", {"Rex\r\0"s}, "Rex\r", "Rex", ""},
        GroupCase{"LineFeedAsTheNextByte", {"Rex\r", "\n"}, "Rex\r", "Rex", ""},
        GroupCase{"DeleteTakesBack", {"Re\x7fx\r"}, "Re\bx\r", "Rx", ""},
        GroupCase{"DeleteTypedAlone", {"R", "e", "\x7f", "x", "\r"}, "Re\bx\r", "Rx", ""},
        GroupCase{"BackspaceTakesBack", {"Re\bx\r"}, "Re\bx\r", "Rx", ""},
        GroupCase{
            "PasteLongerThanTheField", {kPaste + "\r"}, kPaste + "\r", kPaste.substr(0, 15), ""},
        GroupCase{"PasteThenMore",
                  {kPaste, "\b\bZ\r"},
                  kPaste + "\b\bZ\r",
                  kPaste.substr(0, 13) + "Z",
                  ""},
        GroupCase{"ControlKeysIgnored",
                  {"a\x01\x1a\tb\n\x14"
                   "c\r"},
                  "abc\r",
                  "abc",
                  ""},
        GroupCase{"CursorKeysIgnored", {"ab\x1b[D\x1bOPc\x1b[1;5A\r"}, "abc\r", "abc", ""},
        GroupCase{"EnterAlone", {"\r\n"}, "\r", "", ""},
        GroupCase{"WhatFollowsTheEnterWaits", {"ab\rcd"}, "ab\r", "ab", "cd"},
        GroupCase{"ASecondLineFeedIsAKey", {"ab\r\n\nc"}, "ab\r", "ab", "\nc"},
        GroupCase{"CrLfInsideALine", {"a\r\nb\r\n"}, "a\r", "a", "b\r"}),
    CaseName);

TEST(InputGroup, TheRestOfANameGroupAnswersTheYesNoQuestion) {
  Line l;
  l.world.Caller("ab\rY");
  EXPECT_EQ(InputLine(l.visit.line, 15), "ab");
  size_t before = l.run.Sent().size();
  EXPECT_EQ(AskYesNo(l.visit.line), "Y");
  EXPECT_EQ(l.run.Sent().substr(before), "Y\r\n");
  EXPECT_TRUE(l.world.ScriptDone());
}

TEST(InputGroup, TheRestOfALineGroupIsTheNextLine) {
  Line l;
  l.world.Caller("Rex\rhello there\r\n");
  EXPECT_EQ(InputLine(l.visit.line, 15), "Rex");
  EXPECT_EQ(InputLine(l.visit.line, 15), "hello there");
  EXPECT_TRUE(l.world.ScriptDone());
}

// What WaitKey returns for each key that arrives, the line feed or NUL of
// an Enter left out.
TEST(InputGroup, WaitKeyTakesCrLfAndCrNulAsOneEnter) {
  struct Case {
    std::vector<std::string> groups;
    std::vector<std::string> keys;
  } cases[] = {
      {{"\r\n", "#"}, {"\r", "#"}},
      {{"\r\0"s, "#"}, {"\r", "#"}},
      {{"\r", "\n", "#"}, {"\r", "#"}},
      {{"\r", "\0"s, "#"}, {"\r", "#"}},
      {{"\n"}, {"\n"}},            // a lone line feed is a key as before
      {{"\r\n\n"}, {"\r", "\n"}},  // only the first one goes with the Enter
      {{"\r\r\n"}, {"\r", "\r"}},  // two Enters
      {{"x\n"}, {"x", "\n"}},      // no Enter, no line feed dropped
      {{"\x7f"}, {"\x7f"}},        // delete outside chat: a key as before
  };
  for (const Case& c : cases) {
    Line l;
    for (const std::string& group : c.groups) l.world.Caller(group);
    std::vector<std::string> keys;
    for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(WaitKey(l.visit.line));
    EXPECT_EQ(keys, c.keys) << ::testing::PrintToString(c.groups);
    EXPECT_TRUE(l.world.ScriptDone()) << ::testing::PrintToString(c.groups);
  }
}

TEST(InputGroup, DeleteInChatMovesTheBlockBackLikeBackspace) {
  Line l;
  l.visit.line.chat = ChatMode::kOffered;
  l.world.Key("\x14").Caller("o").Caller("k").Caller("\x7f").Key("\x14");
  EXPECT_EQ(WaitKey(l.visit.line), "?");
  const std::string green = ColourSequence(10, 0);
  const std::vector<std::string> sends(l.world.serial.sends.begin() + 2,
                                       l.world.serial.sends.end());
  EXPECT_EQ(sends, (std::vector<std::string>{green, "o", "\xDE\b", green, "k", "\xDE\b", green,
                                             " \b\b\xDE\b"}));
  EXPECT_EQ(l.run.Sent().find('\x7f'), std::string::npos);
  const ScreenBuffer& screen = l.world.console.Screen();
  EXPECT_EQ(screen.At(5, 2).ch, 0xDE);
  EXPECT_EQ(screen.At(5, 3).ch, ' ');
}

}  // namespace
}  // namespace wmbls
