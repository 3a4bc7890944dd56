/*
 * Plays queued keys into a LocalScreen and checks both the line it returns and the cells and
 * cursor it leaves. ReadLine returns only on Enter, so each test queues its keys, Enter included,
 * before ReadLineAt runs.
 */
#include "setup/local_screen.h"

#include <gtest/gtest.h>

#include "testing/setup/setup_fixture.h"

namespace wmbls {
namespace {

class LocalScreenTest : public SetupTest {
 protected:
  std::string ReadLineAt(int row, int column) {
    Platform platform = MakePlatform();
    LocalScreen screen(platform);
    screen.MoveTo(row, column);
    return screen.ReadLine(kLightRed);
  }
};

TEST_F(LocalScreenTest, LineIsEchoedInItsColourAndEndsOnTheNextRow) {
  Type("C:\\Q ");
  world_.Key(Extended('H'));  // no character: ignored
  TypeLine("X");
  EXPECT_EQ(ReadLineAt(7, 15), "C:\\Q X");
  EXPECT_EQ(Row(7), std::string(14, ' ') + "C:\\Q X");
  EXPECT_EQ(ColourOf(7, 15, 6), kLightRed);
  EXPECT_EQ(Cells().CursorRow(), 8);
  EXPECT_EQ(Cells().CursorColumn(), 1);
}

// The line runs "abc", "ab", "abd", "ab", "a", "ae".
TEST_F(LocalScreenTest, BackspaceAndDeleteTakeBackTheLastCharacter) {
  Type("\b");  // nothing to take back yet
  Type("abc\b");
  Type("d");
  Type(std::string(1, '\x7f'));
  Type("\x7f");
  TypeLine("e");
  EXPECT_EQ(ReadLineAt(3, 10), "ae");
  EXPECT_EQ(Row(3), std::string(9, ' ') + "ae");
}

// Three x's fill columns 78 to 80 and the fourth wraps to row 6. The second backspace must
// therefore step back to column 80 of row 5, where the y lands.
TEST_F(LocalScreenTest, BackspaceReachesBackOverTheRowEnd) {
  Type(std::string(4, 'x'));
  TypeLine("\b\by");
  EXPECT_EQ(ReadLineAt(5, 78), "xxy");
  EXPECT_EQ(Row(5).substr(77), "xxy");
  EXPECT_EQ(Row(6), "");
}

TEST_F(LocalScreenTest, ControlKeysOtherThanTheEditingOnesAreIgnored) {
  Type("a\x1b\tb");
  TypeLine("");
  EXPECT_EQ(ReadLineAt(1, 1), "ab");
}

// Sleeps last at most one second, so 30 seconds take about 30; one more is allowed.
TEST_F(LocalScreenTest, WaitingForAKeySleepsInsteadOfSpinning) {
  world_.After(30).Key("k");
  Platform platform = MakePlatform();
  LocalScreen screen(platform);
  EXPECT_EQ(screen.WaitKey(), "k");
  EXPECT_LE(world_.waits, 31);
}

}  // namespace
}  // namespace wmbls
