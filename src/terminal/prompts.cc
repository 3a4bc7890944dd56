/*
 * Small prompts built on ShowText and WaitKey, and a reader that draws one line from a text file
 * whose first line holds a count.
 */
#include "terminal/prompts.h"

#include <cmath>

#include "common/error.h"
#include "common/item_reader.h"
#include "common/random.h"
#include "common/text.h"
#include "common/text_file.h"
#include "session/caller_line.h"
#include "terminal/colour_text.h"
#include "terminal/input.h"

namespace wmbls {

void PressAnyKey(CallerLine& line) {
  ShowText(line,
           std::string(24, ' ') + "`%\xAE`7\xAE`8\xAEPresS AnY KeY To ContinuE\xAF`7\xAF`%\xAF");
  WaitKey(line);
  // The backspaces move the cursor without wiping, so the prompt stays on screen.
  ShowText(line, "`7" + std::string(35, '\b') + kCrLf);
}

std::string AskYesNo(CallerLine& line) {
  std::string answer;
  // WaitKey has already echoed a rejected key. A sysop chat that ends comes back as "?", which
  // simply waits again.
  do {
    answer = FoldUpper(WaitKey(line));
  } while (answer != "Y" && answer != "N" && answer != "\r");
  if (answer == "\r") answer = "Y";
  ShowText(line, kCrLf);
  return answer;
}

void DrawInputField(CallerLine& line, int width) {
  // The colour stays set afterwards, so typed letters appear in the bar's colours.
  SetColour(line, 15, 4);
  ShowText(line, std::string(static_cast<size_t>(width), ' ') +
                     std::string(static_cast<size_t>(width), '\b'));
}

std::string PickRandomLine(Disk& disk, RandomSource& random, const std::string& directory,
                           const std::string& fileName, const std::string& openIn) {
  return InStep("Couldn't read from " + directory + fileName, ErrorReport::kMain, [&] {
    std::vector<std::string> lines =
        SplitLines(ReadTextFile(disk, (openIn.empty() ? directory : openIn) + fileName));
    if (lines.empty()) RaiseError("Input past end of file");
    std::string countText = ItemReader(lines[0]).AtEnd() ? "" : ItemReader(lines[0]).NextText();
    double count = ValueOf(countText);
    double k = std::floor(count * random.Fraction()) + 1;
    if (k < 1) return countText;
    // A count too long to hold gives no line number at all (infinity times
    // a draw of 0): no line can be read.
    if (!(k < static_cast<double>(lines.size()))) RaiseError("Input past end of file");
    return lines[static_cast<size_t>(k)];
  });
}

}  // namespace wmbls
