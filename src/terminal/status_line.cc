/*
 * Builds row 25 of the local screen from ten pieces, each placed by the widths of those before it.
 * DrawStatusLine writes them all and gives the timer a callback to ShowTimeLeft, which builds the
 * pieces again but writes just the time. The row goes straight to the console's screen, so the
 * caller is sent none of it.
 */
#include "terminal/status_line.h"

#include <array>
#include <cstddef>
#include <string>

#include "common/text.h"
#include "session/caller_line.h"
#include "terminal/colour_text.h"
#include "terminal/screen_writer.h"

namespace wmbls {
namespace {

constexpr int kStatusRow = 25;
constexpr int kStatusBackground = 2;

struct Piece {
  std::string text;
  int foreground;
};

// The pieces from column 1 on, each right after the one before.
constexpr size_t kTimeLeftPiece = 6;
// The widths are 5, 16, 2, 22, 3, 6, 9, 3, 10 and 4, which fill the 80 columns exactly. A piece
// added or moved before the time also changes kTimeLeftPiece.
std::array<Piece, 10> StatusPieces(const CallerLine& line) {
  return {{
      {"\xDB\xB2\xB1\xB0 ", 10},
      {PadField(PlainName(line.label.callerName), 16), 1},
      {"\xB3 ", 0},
      {PadField(line.label.bbsUserName, 22), 4},
      {" \xB3 ", 0},
      {"Mins: ", 4},
      {StatusTimeText(line.timer.minutesLeft, line.timer.secondsLeft), 1},
      {" \xB3 ", 0},
      {"^T = Chat ", 5},
      {"\xB0\xB1\xB2\xDB", 10},
  }};
}

// For the time, index 6, this gives 1 + 5 + 16 + 2 + 22 + 3 + 6 = 55.
int ColumnOf(const std::array<Piece, 10>& pieces, size_t index) {
  int column = 1;
  for (size_t i = 0; i < index; ++i) column += static_cast<int>(pieces[i].text.size());
  return column;
}

}  // namespace

std::string StatusTimeText(int minutes, int seconds) {
  return PadField(ClockText(minutes, seconds), 9);
}

void DrawStatusLine(CallerLine& line) {
  // Comes before the check, so both screens are cleared even when the status line is off.
  ClearScreen(line);
  if (!line.timer.statusLine) return;
  // The callback holds a reference, so the line must live as long as the timer may call it.
  line.timer.showTimeLeft = [&line] { ShowTimeLeft(line); };
  ScreenBuffer& screen = line.console.Screen();
  const std::array<Piece, 10> pieces = StatusPieces(line);
  for (size_t i = 0; i < pieces.size(); ++i) {
    screen.WriteAt(kStatusRow, ColumnOf(pieces, i), pieces[i].text, pieces[i].foreground,
                   kStatusBackground);
  }
  MoveCursor(line, 1, 1);
  screen.SetColour(7, 0);
}

void ShowTimeLeft(CallerLine& line) {
  ScreenBuffer& screen = line.console.Screen();
  int row = screen.CursorRow(), column = screen.CursorColumn();
  const std::array<Piece, 10> pieces = StatusPieces(line);
  const Piece& timeLeft = pieces[kTimeLeftPiece];
  screen.WriteAt(kStatusRow, ColumnOf(pieces, kTimeLeftPiece), timeLeft.text, timeLeft.foreground,
                 kStatusBackground);
  screen.SetCursor(row, column);
  // These are the colours the interpreter recorded for the text, not ones read back from the
  // screen.
  screen.SetColour(line.localScreen.Colours().localForeground,
                   line.localScreen.Colours().localBackground);
}

}  // namespace wmbls
