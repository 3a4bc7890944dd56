/*
 * Checks the prompts by the exact pieces sent to the caller and by what then stands on the local
 * screen. The random line tests need no caller: they write a counted file to a test disk and fix
 * the draw, so that the chosen line can be worked out by hand.
 */
#include "terminal/prompts.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/error.h"
#include "common/random.h"
#include "session/session.h"
#include "terminal/colour_text.h"
#include "testing/platform/disk_rig.h"
#include "testing/session/line_rig.h"
#include "testing/platform/caught_error.h"

namespace wmbls {
namespace {

const std::string kEsc = "\x1b";

class Prompts : public ::testing::Test {
 protected:
  Prompts() { run.OpenLine(); }
  const std::vector<std::string>& Sends() const { return run.world.serial.sends; }

  LineRig run;
  LineParts& visit = run.visit;
};

const std::string kPromptSent =
    std::string(24, ' ') + kEsc + "[1;37;40m\xAE" + kEsc + "[0;37;40m\xAE" + kEsc +
    "[1;30;40m\xAEPresS AnY KeY To ContinuE\xAF" + kEsc + "[0;37;40m\xAF" + kEsc + "[1;37;40m\xAF";
const std::string kPromptEnd = kEsc + "[0;37;40m" + std::string(35, '\b') + "\r\n";

TEST_F(Prompts, PressAnyKeyEchoesAPrintableKeyBehindThePrompt) {
  run.world.Caller("x");
  PressAnyKey(visit.line);
  EXPECT_EQ(Sends(), (std::vector<std::string>{kPromptSent, "x", kPromptEnd}));
  // The prompt stays on screen, the key behind it in column 56.
  std::string row = run.Row(1);
  // 24 blanks and 31 prompt characters fill columns 1 to 55, which puts the echoed key at index 55
  // of the row.
  EXPECT_EQ(row.substr(24, 31), "\xAE\xAE\xAEPresS AnY KeY To ContinuE\xAF\xAF\xAF");
  EXPECT_EQ(row[55], 'x');
  EXPECT_EQ(run.world.console.Screen().CursorRow(), 2);
  EXPECT_EQ(run.world.console.Screen().CursorColumn(), 1);
}

TEST_F(Prompts, PressAnyKeyEchoesNothingForOtherKeys) {
  // The second key begins with a NUL, so its length must be given; otherwise the string would end
  // up empty.
  for (const std::string& key : {std::string("\r"), std::string("\0H", 2)}) {
    // Both keys share one line, so the sends of the round before must go first.
    run.world.serial.sends.clear();
    run.world.Key(key);
    PressAnyKey(visit.line);
    EXPECT_EQ(Sends(), (std::vector<std::string>{kPromptSent, kPromptEnd}));
  }
}

TEST_F(Prompts, AskYesNoTakesYNAndEnterAndEchoesWhatItRejects) {
  // In the last case the literal is split so that the 1 is not read as part of the hex escape.
  // Escape is rejected without an echo, while the 1 is rejected but echoed.
  struct Case {
    std::string keys;
    std::string answer;
    std::string sent;
  } cases[] = {
      {"\r", "Y", "\r\n"},
      {"y", "Y", "y\r\n"},
      {"Y", "Y", "Y\r\n"},
      {"n", "N", "n\r\n"},
      {"N", "N", "N\r\n"},
      {"x?n", "N", "x?n\r\n"},
      {"\x1b"
       "1y",
       "Y", "1y\r\n"},
  };
  for (const Case& c : cases) {
    run.world.serial.sent.clear();
    run.world.CallerTypes(c.keys);
    EXPECT_EQ(AskYesNo(visit.line), c.answer) << c.keys;
    EXPECT_EQ(run.Sent(), c.sent) << c.keys;
    EXPECT_TRUE(run.world.ScriptDone());
  }
}

TEST_F(Prompts, DrawInputFieldDrawsAWhiteOnRedBar) {
  ShowText(visit.line, "Name: ");
  DrawInputField(visit.line, 16);
  // The colour goes out as a send of its own, before the blanks and backspaces.
  EXPECT_EQ(Sends().back(), std::string(16, ' ') + std::string(16, '\b'));
  EXPECT_EQ(Sends()[Sends().size() - 2], kEsc + "[1;37;41m");
  const ScreenBuffer& screen = run.world.console.Screen();
  // "Name: " takes columns 1 to 6, so a bar of 16 covers 7 to 22, and column 23 must still be
  // black.
  EXPECT_EQ(screen.CursorColumn(), 7);
  for (int column = 7; column <= 22; ++column) EXPECT_EQ(screen.At(1, column).bg, 4) << column;
  EXPECT_EQ(screen.At(1, 23).bg, 0);
}

// Random lines from the sysop's counted files.
class RandomLine : public ::testing::Test {
 protected:
  // Writes the file anew for each call, so a case never sees the lines of the one before.
  std::string Pick(FixedRandom& r, const std::string& contents) {
    host.Write(host.moduleDir + "INVENTS.DAT", contents);
    return PickRandomLine(*host.disk, r, host.moduleDir, "INVENTS.DAT");
  }
  DiskRig host;
};

TEST_F(RandomLine, DrawsALineAfterTheCount) {
  // A count of 1 gives k = 1 for both draws, so "second" is never reached. A count of 0 also gives
  // k = 1, whatever the draw, and so the first line after it. Only the first item of the count
  // line is used, yet a chosen line comes back whole, commas included. For -2 and 0.9, floor(-1.8)
  // + 1 = -1, and the count text itself is returned.
  struct Case {
    std::string contents;
    double fraction;
    std::string line;
  } cases[] = {
      {"1\r\nfirst\r\nsecond\r\n", 0.0, "first"},
      {"1\r\nfirst\r\nsecond\r\n", 0.999, "first"},
      {"3\r\nA\r\nB\r\nC\r\n", 0.0, "A"},
      {"3\r\nA\r\nB\r\nC\r\n", 0.5, "B"},
      {"3\r\nA\r\nB\r\nC\r\n", 0.999, "C"},
      {"0\r\nA\r\nB\r\n", 0.7, "A"},
      {"3, three of them\r\nA, with a comma\r\nB\r\nC\r\n", 0.0, "A, with a comma"},
      // A negative count gives k below 1: no line is read after the count.
      {"-1\r\nA\r\n", 0.5, "-1"},
      {"-2\r\nA\r\n", 0.9, "-2"},
  };
  for (const Case& c : cases) {
    FixedRandom r({c.fraction});
    EXPECT_EQ(Pick(r, c.contents), c.line) << c.contents << " " << c.fraction;
  }
}

TEST_F(RandomLine, ReadsFromTheDirectoryItIsGiven) {
  host.Write(host.dataDir + "INVENTS.DAT", "1\r\nfrom the data directory\r\n");
  FixedRandom r({0.0});
  // Without the last argument the named directory is also the one the file is opened in.
  EXPECT_EQ(PickRandomLine(*host.disk, r, host.dataDir, "INVENTS.DAT"),
            "from the data directory");
}

TEST_F(RandomLine, ACountBeyondTheLinesRaisesTheErrorNamingTheFile) {
  // A count of 3 over two lines: k = 3 is one line too far.
  FixedRandom r({0.9});
  // With the count the file has three lines, indexes 0 to 2, and floor(2.7) + 1 = 3 fails the
  // bound check.
  std::optional<ModuleError> error = Caught<ModuleError>([&] { Pick(r, "3\r\nA\r\nB\r\n"); });
  ASSERT_TRUE(error);
  // The context says which file was being read, while what() keeps the cause.
  EXPECT_EQ(error->Context(), "Couldn't read from " + host.moduleDir + "INVENTS.DAT");
  EXPECT_EQ(error->Report(), ErrorReport::kMain);
  EXPECT_STREQ(error->what(), "Input past end of file");
  FixedRandom empty({0.0});
  // An empty file has no count line to read; just the throw is checked here, not its type or text.
  EXPECT_THROW(Pick(empty, ""), std::exception);
}

// A count too long to be held as a number is no count: whatever the draw,
// the error is raised rather than a line read from nowhere.
TEST_F(RandomLine, ACountBeyondAnyNumberRaisesTheErrorWhateverTheDraw) {
  // The 400 nines become infinity. Times 0.5 that stays infinite; times 0 it is not a number,
  // which fails every comparison and so ends in the error for either sign. Only minus infinity,
  // from the negative count and 0.5, is below 1 and returns the count text.
  for (double fraction : {0.0, 0.5}) {
    for (const std::string& count : {std::string(400, '9'), "-" + std::string(400, '9')}) {
      FixedRandom r({fraction});
      bool negative = count[0] == '-';
      if (negative && fraction > 0) {
        EXPECT_EQ(Pick(r, count + "\r\nA\r\n"), count);  // k below 1: the count text
      } else {
        EXPECT_THROW(Pick(r, count + "\r\nA\r\nB\r\n"), std::exception)
            << count.substr(0, 3) << " " << fraction;
      }
    }
  }
}

TEST_F(RandomLine, AMissingFileRaisesTheErrorNamingTheFile) {
  // The read fails before a number is drawn, so the fraction has no effect here.
  FixedRandom r({0.0});
  std::optional<ModuleError> error = Caught<ModuleError>(
      [&] { PickRandomLine(*host.disk, r, host.dataDir, "NOSUCH.DAT"); });
  ASSERT_TRUE(error);
  // The disk's own error arrives as a ModuleError with the context added, and its text is kept
  // unchanged in what().
  EXPECT_EQ(error->Context(), "Couldn't read from " + host.dataDir + "NOSUCH.DAT");
  EXPECT_EQ(error->what(), "cannot open " + host.dataDir + "NOSUCH.DAT: No such file or directory");
}

}  // namespace
}  // namespace wmbls
