/*
 * Turns cursor moves, clears and file lines into texts for ShowText, and puts converted text on
 * the local screen one character at a time.
 */
#include "terminal/screen_writer.h"

#include "codec/local_ansi.h"
#include "common/text.h"
#include "common/text_file.h"
#include "session/caller_line.h"
#include "session/timer.h"
#include "terminal/colour_text.h"

namespace wmbls {

void LocalScreenWrite(CallerLine& line, std::string_view text) {
  line.localScreen.BeginText(line.console.Screen());
  for (char c : text) {
    // A tick here may redraw the time on row 25; ShowTimeLeft puts the cursor and colours back, so
    // the text carries on where it was.
    SafePoint(line.timer);
    CheckCarrier(line);
    line.localScreen.Put(c);
  }
}

void MoveCursor(CallerLine& line, int column, int row) {
  if (column < 1 || column > 80 || row < 1 || row > 24) return;
  // The row goes first: column 12, row 7 gives ESC[7;12H.
  ShowText(line, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void ClearScreen(CallerLine& line) { ShowText(line, "\x1b[2J"); }

void ShowAnsiFile(CallerLine& line, Disk& disk, const std::string& directory,
                  const std::string& fileName) {
  std::string contents = ReadTextFile(disk, directory + fileName);
  for (const std::string& text : SplitLines(contents)) {
    SafePoint(line.timer);
    ShowText(line, text);
    CheckCarrier(line);
  }
}

}  // namespace wmbls
