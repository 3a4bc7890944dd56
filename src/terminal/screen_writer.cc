#include "terminal/screen_writer.h"

#include "common/text.h"
#include "common/text_file.h"
#include "session/session.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/local_ansi.h"

namespace wmbls {

void LocalScreenWrite(Session& visit, std::string_view text) {
  LocalAnsiWriter writer(visit.io.console.Screen(), visit.line.colours);
  for (char c : text) {
    SafePoint(visit);
    CheckCarrier(visit);
    writer.Put(c);
  }
}

void MoveCursor(Session& visit, int column, int row) {
  if (column < 1 || column > 80 || row < 1 || row > 24) return;
  ShowText(visit, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void ClearScreen(Session& visit) { ShowText(visit, "\x1b[2J"); }

void ShowAnsiFile(Session& visit, const std::string& directory, const std::string& fileName) {
  std::string contents = ReadTextFile(visit.io.disk, directory + fileName);
  for (const std::string& line : SplitLines(contents)) {
    SafePoint(visit);
    ShowText(visit, line);
    CheckCarrier(visit);
  }
}

}  // namespace wmbls
