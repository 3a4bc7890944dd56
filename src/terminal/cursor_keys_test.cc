// Cursor and function keys from the caller's terminal: each escape sequence
// is one key, whether its bytes arrive together or within the pause after
// the ESC; an ESC that nothing follows in time is the Escape key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/key_decoder.h"
#include "session/session.h"
#include "terminal/caller_keys.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/prompts.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

const std::string kEsc = "\x1b";
const std::string kUp = ScanKey(72), kDown = ScanKey(80), kRight = ScanKey(77), kLeft = ScanKey(75),
                  kF1 = ScanKey(59), kInsert = ScanKey(82);

using Line = RemoteLine;

// Bytes from the caller after a silence (seconds) since the module began
// waiting for them.
struct Piece {
  double after;
  std::string bytes;
};

struct SequenceCase {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<std::string> keys;  // what WaitKey returns, one call each
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.name; }
std::string CaseName(const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; }

void Script(FakeWorld& world, const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) world.After(piece.after).Caller(piece.bytes);
}

// The keys that a line takes as typed text: single printable bytes.
std::string TypedText(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys)
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != '\x7f')
      text += key;
  return text;
}

class CursorKeys : public ::testing::TestWithParam<SequenceCase> {};

// WaitKey returns the keys and echoes only the printable ones; nothing of
// a sequence is left for the next reader.
TEST_P(CursorKeys, WaitKeyTakesEachSequenceAsOneKey) {
  const SequenceCase& c = GetParam();
  Line l;
  Script(l.world, c.pieces);
  std::vector<std::string> keys;
  for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(WaitKey(l.visit.line));
  EXPECT_EQ(keys, c.keys);
  EXPECT_EQ(l.run.Sent(), TypedText(c.keys));
  EXPECT_TRUE(l.world.ScriptDone());
  l.world.Caller("#");
  EXPECT_EQ(WaitKey(l.visit.line), "#");
}

// A line keeps none of a sequence's bytes: the caller pressed a key, not
// typed text.
TEST_P(CursorKeys, InputLineKeepsNoByteOfASequence) {
  const SequenceCase& c = GetParam();
  Line l;
  l.world.Caller("a");
  Script(l.world, c.pieces);
  l.world.Caller("b\r");
  EXPECT_EQ(InputLine(l.visit.line, 15), "a" + TypedText(c.keys) + "b");
  EXPECT_TRUE(l.world.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Caller, CursorKeys,
    ::testing::Values(
        SequenceCase{"CsiUp", {{0, "\x1b[A"}}, {kUp}},
        SequenceCase{"CsiDown", {{0, "\x1b[B"}}, {kDown}},
        SequenceCase{"CsiRight", {{0, "\x1b[C"}}, {kRight}},
        SequenceCase{"CsiLeft", {{0, "\x1b[D"}}, {kLeft}},
        SequenceCase{"Ss3Up", {{0, "\x1bOA"}}, {kUp}},
        SequenceCase{"Ss3Down", {{0, "\x1bOB"}}, {kDown}},
        SequenceCase{"Ss3Right", {{0, "\x1bOC"}}, {kRight}},
        SequenceCase{"Ss3Left", {{0, "\x1bOD"}}, {kLeft}},
        SequenceCase{"CtrlDown", {{0, "\x1b[1;5B"}}, {kDown}},
        SequenceCase{"F1", {{0, "\x1b[11~"}}, {kF1}},
        SequenceCase{"Insert", {{0, "\x1b[2~"}}, {kInsert}},
        SequenceCase{"TwoInOneGroup", {{0, "\x1b[B\x1bOA"}}, {kDown, kUp}},
        SequenceCase{"LettersAround", {{0, "x\x1b[By"}}, {"x", kDown, "y"}},
        SequenceCase{"UnknownSequence", {{0, "\x1b[?1;2c"}}, {kUnknownCallerKey}},
        SequenceCase{"SplitAfterEscInside", {{0, kEsc}, {0.03, "[B"}}, {kDown}},
        SequenceCase{"SplitAfterBracketInside", {{0, "\x1b["}, {0.03, "B"}}, {kDown}},
        SequenceCase{"SplitInParametersInside", {{0, "\x1b[1"}, {0.03, "1~"}}, {kF1}},
        SequenceCase{"SplitSs3Inside", {{0, "\x1bO"}, {0.03, "B"}}, {kDown}},
        SequenceCase{"SplitAfterEscOutside", {{0, kEsc}, {0.08, "[B"}}, {kEsc, "[", "B"}},
        SequenceCase{
            "SplitAfterBracketOutside", {{0, "\x1b["}, {0.08, "B"}}, {kUnknownCallerKey, "B"}},
        SequenceCase{"LoneEscape", {{0, kEsc}}, {kEsc}},
        SequenceCase{"EscapeThenALetter", {{0, "\x1bx"}}, {kEsc, "x"}},
        SequenceCase{"TwoEscapes", {{0, "\x1b\x1b[A"}}, {kEsc, kUp}}),
    CaseName);

// ---------------------------------------------------------------------------
// The prompts built on WaitKey.

// One press, and nothing of the sequence waits for the next prompt.
TEST(CursorKeyAt, ThePressAnyKeyPromptIsOnePress) {
  Line l;
  l.world.Caller("\x1b[B");
  PressAnyKey(l.visit.line);
  EXPECT_TRUE(l.world.ScriptDone());
  EXPECT_EQ(l.run.Sent().find("[B"), std::string::npos);
  l.world.Caller("#");
  EXPECT_EQ(WaitKey(l.visit.line), "#");
}

TEST(CursorKeyAt, AYesNoQuestionIsIgnored) {
  Line l;
  l.world.Caller("\x1bOB").Caller("y");
  EXPECT_EQ(AskYesNo(l.visit.line), "Y");
  EXPECT_EQ(l.run.Sent(), "y\r\n");
}

// In chat the caller's arrow shows nothing: no colour, no character.
TEST(CursorKeyAt, AChatShowsNothing) {
  Line l;
  l.visit.line.chat = ChatMode::kOffered;
  l.world.Key("\x14").Caller("\x1b[A").Key("\x14");
  EXPECT_EQ(WaitKey(l.visit.line), "?");
  const std::vector<std::string>& sends = l.world.serial.sends;
  ASSERT_GE(sends.size(), 3u);
  // The banner and the sysop's colour, then the caller's colour alone.
  const std::vector<std::string> afterBanner(sends.begin() + 2, sends.end());
  EXPECT_EQ(afterBanner, std::vector<std::string>{ColourSequence(10, 0)});
  EXPECT_EQ(l.world.console.Screen().At(5, 1).ch, ' ');
}

}  // namespace
}  // namespace wmbls
