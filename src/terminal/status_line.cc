/*
 * Clears the screens and, if the status line is on, lays coloured pieces end to end along row 25,
 * then homes the cursor and sets colour 7 on 0.
 */
#include "terminal/status_line.h"

#include <string>

#include "common/text.h"
#include "session/session.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/screen_writer.h"

namespace wmbls {

void DrawStatusLine(Session& visit) {
  ClearScreen(visit);
  if (visit.statusLineEnabled <= 0) return;
  ScreenBuffer& screen = visit.io.console.Screen();
  struct Piece {
    std::string text;
    int foreground;
  };
  // The widths fill the row exactly: 5 + 16 + 2 + 22 + 3 + 6 + 9 + 3 + 10 + 4 = 80. Widening one
  // piece shifts those after it.
  const Piece pieces[] = {
      {"\xDB\xB2\xB1\xB0 ", 10},
      {PadField(PlainName(visit.callerName), 16), 1},
      {"\xB3 ", 0},
      {PadField(visit.bbsUserName, 22), 4},
      {" \xB3 ", 0},
      {"Mins: ", 4},
      {StatusTimeText(visit.minutesLeft, visit.secondsLeft), 1},
      {" \xB3 ", 0},
      {"^T = Chat ", 5},
      {"\xB0\xB1\xB2\xDB", 10},
  };
  int column = 1;
  for (const Piece& piece : pieces) {
    screen.WriteAt(25, column, piece.text, piece.foreground, 2);
    column += static_cast<int>(piece.text.size());
  }
  MoveCursor(visit, 1, 1);
  screen.SetColour(7, 0);
}

}  // namespace wmbls
