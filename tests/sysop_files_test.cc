// The files shipped with the module (the sysop's title screen, inventions
// and survey in sysop/), read the way the module reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codec/cp437.h"
#include "common/item_reader.h"
#include "common/text.h"
#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "program/host_files.h"
#include "program/serial_startup.h"
#include "terminal/colour_text.h"
#include "terminal/prompts.h"
#include "terminal/screen_writer.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_caller.h"
#include "testing/host/text_file_checks.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

const std::string kSourceDir = WMBLS_SOURCE_DIR;
const std::string kSysopDir = kSourceDir + "/sysop/";
const std::string kSampleDir = kSourceDir + "/sample/";
const std::string kGenerator = std::string(WMBLS_BINARY_DIR) + "/make_demo_host";
const std::string kToUtf8 = std::string(WMBLS_BINARY_DIR) + "/cp437_to_utf8";

// ---------------------------------------------------------------------------
// The title screen.

struct Sequence {
  std::string parameters;  // between "[" and the final letter
  char final = 0;
};

// The escape sequences of a line; a sequence that does not start with "["
// or never ends is returned with final 0.
std::vector<Sequence> SequencesOf(const std::string& line) {
  // The search goes on right behind each ESC, not behind the whole sequence, so an ESC inside an
  // unfinished sequence gets an entry of its own.
  std::vector<Sequence> found;
  for (size_t i = line.find('\x1b'); i != std::string::npos; i = line.find('\x1b', i + 1)) {
    Sequence s;
    if (i + 1 >= line.size() || line[i + 1] != '[') {
      found.push_back(s);
      continue;
    }
    // The first letter ends the sequence, whatever stands before it. With ESC[1;34m at i = 0 the
    // letter is at 6, so 6 - 0 - 2 = 4 characters, "1;34", are the parameters.
    size_t end = line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
    if (end != std::string::npos) {
      s.parameters = line.substr(i + 2, end - i - 2);
      s.final = line[end];
    }
    found.push_back(s);
  }
  return found;
}

// Whether the local screen reads the sequence as the caller's terminal does.
bool LocalScreenUnderstands(const Sequence& s) {
  std::vector<std::string> numbers = Split(s.parameters, ';');
  switch (s.final) {
    case 'm':
      return numbers.size() <= 3 && std::all_of(numbers.begin(), numbers.end(), [](auto& n) {
               // std::stoi throws on text that is no number, so AllDigits is asked first; what it
               // refuses becomes -1, which none of the ranges takes.
               int v = AllDigits(n, 2) ? std::stoi(n) : -1;
               return v == 0 || v == 1 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47);
             });
    case 'H':
    case 'f':
      // Row and column must both be given: the short form ESC[H, which a terminal takes as the top
      // left corner, is refused.
      return numbers.size() == 2 && AllDigits(numbers[0], 2) && AllDigits(numbers[1], 2);
    case 'J':
      return s.parameters == "2";
    case 'A':
    case 'B':
    case 'C':
    case 'D':
      // One digit exactly: a move without a number, or one by 10 or more, is refused.
      return s.parameters.size() == 1 && AllDigits(s.parameters, 1);
    // The final 0 of a broken sequence ends up here too, so a stray ESC fails the title test.
    default:
      return false;
  }
}

std::vector<std::string> TitleLines() { return SplitLines(FileBytes(kSysopDir + "WIMBLEST.ANS")); }

TEST(TitleScreen, UsesOnlySequencesTheLocalScreenReadsLikeATerminal) {
  std::vector<std::string> lines = TitleLines();
  ASSERT_FALSE(lines.empty());
  for (size_t n = 0; n < lines.size(); ++n) {
    for (const Sequence& s : SequencesOf(lines[n]))
      EXPECT_TRUE(LocalScreenUnderstands(s))
          << "line " << n + 1 << ": ESC[" << s.parameters << s.final;
    for (size_t i = 0; i < lines[n].size(); ++i) {
      // Where char is signed, the block characters above 127 would be negative and fail below as
      // control bytes.
      unsigned char c = static_cast<unsigned char>(lines[n][i]);
      EXPECT_TRUE(c >= 32 || c == 27) << "line " << n + 1 << " control byte " << int(c);
      // A backtick takes the character after it as its colour code, so it can neither end a line
      // nor be doubled to show itself: the second one is not among the codes.
      if (c == '`') {
        ASSERT_LT(i + 1, lines[n].size()) << "line " << n + 1 << " ends in a backtick";
        EXPECT_NE(std::string("1234567890!@#$%").find(lines[n][i + 1]), std::string::npos)
            << "line " << n + 1 << ": a backtick that is no colour code";
      }
    }
  }
  // The loop sees the lines without their ends, so those are checked on the file itself.
  ExpectCrLfLines(kSysopDir + "WIMBLEST.ANS");
}

TEST(TitleScreen, EveryLineIsPlacedOrFillsTheRow) {
  // Lines are shown without their line ends: each one must either put the
  // cursor at the start of its row or fill all 80 columns.
  std::vector<std::string> lines = TitleLines();
  // This is decided for the whole file: a single line that does not begin with a move to column 1,
  // such as ESC[5;1H, makes every line have to show exactly 80 characters. Only the final H counts
  // here, not f.
  bool placed = std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    std::vector<Sequence> s = SequencesOf(line);
    return line.starts_with("\x1b[") && !s.empty() && s[0].final == 'H' &&
           Split(s[0].parameters, ';').back() == "1";
  });
  for (size_t n = 0; n < lines.size(); ++n) {
    size_t width = VisibleText(lines[n]).size();
    EXPECT_LE(width, 80u) << "line " << n + 1;
    if (!placed) {
      EXPECT_EQ(width, 80u) << "line " << n + 1;
    }
  }
}

TEST(TitleScreen, ShowsOnRowsOneToTwentyThreeWithTheShopAndTheHostGame) {
  HostFixture host;
  VisitRun run(host);
  run.visit.paths.moduleDirectory = kSysopDir;
  ScreenBuffer& screen = run.world.console.Screen();
  const uint8_t kMark = 0xFE;
  // Both rows are filled with the mark before the picture is drawn. A cell of row 24 without it
  // was written or scrolled away, while in row 23 one lost mark is enough to show that the picture
  // reaches it.
  for (int row = 23; row <= 24; ++row) screen.WriteAt(row, 1, std::string(80, '\xFE'), 7, 0);

  // As the start-up shows it.
  ShowText(run.visit.line, "`7");
  ShowAnsiFile(run.visit.line, run.visit.io.disk, run.visit.paths.moduleDirectory, "WIMBLEST.ANS");

  for (int column = 1; column <= 80; ++column)
    ASSERT_EQ(screen.At(24, column).ch, kMark) << "row 24 written or the screen scrolled";
  bool row23Drawn = false;
  for (int column = 1; column <= 80; ++column) row23Drawn |= screen.At(23, column).ch != kMark;
  EXPECT_TRUE(row23Drawn) << "the picture should use the rows it has";
  std::string text = run.ScreenText();
  EXPECT_NE(text.find("Glimmerfold"), std::string::npos) << text;
  EXPECT_NE(text.find("IGM for Quorvex"), std::string::npos) << text;
  EXPECT_EQ(screen.Foreground(), 7) << "the key prompt below should be in light grey";
  EXPECT_EQ(screen.Background(), 0);
}

// ---------------------------------------------------------------------------
// Inventions and the survey.

TEST(Inventions, TheCountNamesEveryLineAndEachCanBeDrawn) {
  std::vector<std::string> lines = SplitLines(FileBytes(kSysopDir + "INVENTS.DAT"));
  ASSERT_GT(lines.size(), 1u);
  size_t count = static_cast<size_t>(ValueOf(lines[0]));
  // The first line is the count and not a name: a file of 41 lines has to say 40, which is also
  // the least accepted below.
  EXPECT_EQ(count, lines.size() - 1);
  EXPECT_GE(count, 40u);
  for (size_t n = 1; n < lines.size(); ++n) {
    EXPECT_FALSE(TrimBlanks(VisibleText(lines[n])).empty()) << "line " << n + 1;
    // The search begins at the last character, so only a backtick ending the name is refused and
    // colour codes within it pass. For an empty line the start wraps round to a huge position and
    // nothing is found; the check above catches that line.
    EXPECT_EQ(lines[n].find('`', lines[n].size() - 1), std::string::npos) << "line " << n + 1;
  }
  ExpectCrLfLines(kSysopDir + "INVENTS.DAT");

  // The draw of the spinning door: the lowest and the highest fraction
  // reach the first and the last name.
  HostFixture host;
  // One fraction for each draw, used in this order, so they must stay in step with the names in
  // the loop: 0.0 goes with lines[1], 0.999999 with lines.back().
  VisitRun run(host, {0.0, 0.999999});
  run.visit.paths.moduleDirectory = kSysopDir;
  for (const std::string& expected : {lines[1], lines.back()}) {
    EXPECT_EQ(PickRandomLine(run.visit.io.disk, run.visit.random, run.visit.paths.moduleDirectory,
                             "INVENTS.DAT"),
              expected);
  }
}

TEST(Survey, TheCountFitsThreeCharactersAndEveryQuestionHasThreeAnswers) {
  std::vector<std::string> lines = SplitLines(FileBytes(kSysopDir + "GLITCH.DAT"));
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines[0].size(), 3u);
  EXPECT_TRUE(AllDigits(lines[0], 3)) << lines[0];
  size_t count = static_cast<size_t>(ValueOf(lines[0]));
  EXPECT_GE(count, 25u);
  // Each question takes four lines, itself and its three answers, so a count of 25 needs 1 + 4 *
  // 25 = 101 lines.
  EXPECT_EQ(lines.size(), 1 + 4 * count);
  std::set<std::string> questions;
  // Questions and answers share the tighter limit: the eight characters before an answer leave 72
  // of 80 columns, the two before a question would leave 78.
  for (size_t n = 1; n < lines.size(); ++n) {
    EXPECT_FALSE(TrimBlanks(VisibleText(lines[n])).empty()) << "line " << n + 1;
    // Shown after "  " as a question and after "    (1) " as an answer.
    EXPECT_LE(VisibleText(lines[n]).size(), 72u) << "line " << n + 1;
    if (n % 4 == 1) {
      EXPECT_TRUE(questions.insert(lines[n]).second) << "asked twice: " << lines[n];
    }
  }
  ExpectCrLfLines(kSysopDir + "GLITCH.DAT");
}

}  // namespace
}  // namespace wmbls
