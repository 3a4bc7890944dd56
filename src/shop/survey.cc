// Talking to Glitch: the deliveries, then one question of his survey a day.
// Whatever the answer, a coin toss decides whether it was right; a right
// answer raises the caller's intelligence.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "gamedata/shop_markers.h"
#include "session/timer.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "shop/shop_visit.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"
#include "terminal/prompts.h"
#include "terminal/status_line.h"

namespace wmbls {
namespace {

constexpr size_t kBlockLines = 4;  // the question and its three answers

// The survey once a day: the day digit of the last one is kept.
bool SurveyTakenToday(const CallerRecord& caller, Clock& clock) {
  return std::string(1, GetMarker(caller.player, ShopMarker::kSurveyDayMark)) ==
         TodayDayDigit(clock);
}

// A whole number from 1 to n.
int Draw(RandomSource& random, double n) {
  return static_cast<int>(std::floor(n * random.Fraction())) + 1;
}

void ShowQuestion(CallerLine& line, const std::vector<std::string>& block) {
  ShowText(line, "`$  " + block[0] + kCrLf + kCrLf);
  ShowText(line, "`4    (`%1`4) `@" + block[1] + kCrLf);
  ShowText(line, "`4    (`%2`4) `@" + block[2] + kCrLf);
  ShowText(line, "`4    (`%3`4) `@" + block[3] + kCrLf + kCrLf + kCrLf);
  ShowText(line, "`4     -----> `@");
}

void AwaitAnswer(CallerLine& line) {
  for (;;) {
    std::string key = FoldUpper(WaitKey(line));
    if (key == "1" || key == "2" || key == "3") return;
  }
}

}  // namespace

CommandResult TalkToGlitch(ShopVisit& visit) {
  if (!VisitCounter(visit)) return CommandResult::kRedraw;
  DrawStatusLine(visit.line);
  ShowText(visit.line, kCrLf +
                           "`9Glitch asks if you're interested in his moron survey and you say "
                           "'sure.'" +
                           kCrLf);
  if (SurveyTakenToday(visit.caller, visit.timer.clock)) {
    ShowText(visit.line, "`9He just chuckles and says to try again some other time." + kCrLf);
    PressAnyKey(visit.line);
  } else {
    RunSurvey(visit);
  }
  return CommandResult::kRedraw;
}

void RunSurvey(ShopVisit& visit) {
  ShowText(visit.line, kCrLf + kCrLf);
  // From the reading of GLITCH.DAT on, a failure most likely lies in it.
  InStep("No Glitch.dat file", ErrorReport::kMain, [&visit] {
    std::vector<std::string> lines =
        SplitLines(ReadTextFile(visit.files.disk, visit.files.paths.ModuleFile("GLITCH.DAT")));
    if (lines.empty()) RaiseError("Input past end of file");
    // A count line this long is not the sysop's count: no survey today.
    if (lines[0].size() > 3) return;

    // Block r is asked; with no block to read (r below 1) all four are empty.
    int r = Draw(visit.random, RoundHalfEven(ValueOf(lines[0])));
    std::vector<std::string> block(kBlockLines);
    if (r >= 1) {
      size_t first = 1 + (static_cast<size_t>(r) - 1) * kBlockLines;
      if (first + kBlockLines > lines.size()) RaiseError("Input past end of file");
      std::copy_n(lines.begin() + static_cast<std::ptrdiff_t>(first), kBlockLines, block.begin());
    }
    SetMarker(visit.caller.player, ShopMarker::kSurveyDayMark, TodayDayDigit(visit.timer.clock)[0]);

    ShowQuestion(visit.line, block);
    AwaitAnswer(visit.line);
    ShowText(visit.line, kCrLf + kCrLf);
    if (Draw(visit.random, 2) == 1) {
      ShowText(visit.line,
               "`9Glitch smiles, laughs, shakes his head, and goes back to work." + kCrLf);
      ShowText(
          visit.line,
          "`9When you ask him what's so funny, he says he had you pegged for a moron." + kCrLf);
      ShowText(visit.line, kCrLf);
      PressAnyKey(visit.line);
    } else {
      ShowText(
          visit.line,
          "`9Glitch nods and tells you that it's the correct answer.  You just agree." + kCrLf);
      ShowText(visit.line, kCrLf);
      PressAnyKey(visit.line);
      int intelligence = MarkerValue(visit.caller.player, ShopMarker::kIntelligence);
      SetMarkerValue(visit.caller.player, ShopMarker::kIntelligence, std::min(intelligence + 1, 9));
    }
  });
}

}  // namespace wmbls
