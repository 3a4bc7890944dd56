#include "terminal/screen_writer.h"

#include "common/text.h"
#include "common/text_file.h"
#include "platform/pc_colours.h"
#include "session/session.h"
#include "session/timer.h"
#include "terminal/colour_text.h"

namespace wmbls {
namespace {

// The number at position k (1-based) over at most n characters: digits
// only, no digits give 0.
int NumberAt(const std::string& text, size_t k, size_t n) {
  int value = 0;
  for (size_t i = k - 1; i < text.size() && i < k - 1 + n; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void InterpretColour(Session& visit, const std::string& sequence) {
  int p[3] = {-1, -1, -1};
  p[0] = NumberAt(sequence, 3, 2);
  size_t first = sequence.find(';');
  if (first != std::string::npos) {
    p[1] = NumberAt(sequence, first + 2, 2);
    size_t second = sequence.find(';', first + 1);
    if (second != std::string::npos) p[2] = NumberAt(sequence, second + 2, 2);
  }
  int intensity = -1, foregroundCode = -1, backgroundCode = -1;
  for (int value : p) {
    if (value == 0 || value == 1) {
      intensity = value;
    } else if (value >= 30 && value <= 39) {
      foregroundCode = value;
    } else if (value >= 40) {
      backgroundCode = value;
    }
  }
  if (foregroundCode == -1 && backgroundCode == -1 && intensity != -1) {
    foregroundCode = visit.colours.lastForegroundCode;
    backgroundCode = visit.colours.lastBackgroundCode;
  }
  if (intensity == -1) intensity = visit.colours.lastIntensity;

  int foreground = 0;
  if (foregroundCode >= 30 && foregroundCode <= 37) {
    if (intensity == 0) foreground = SwapColourOrder(foregroundCode - 30);
    if (intensity == 1) foreground = 8 + SwapColourOrder(foregroundCode - 30);
  }
  int background =
      (backgroundCode >= 40 && backgroundCode <= 47) ? SwapColourOrder(backgroundCode - 40) : 0;

  ScreenBuffer& screen = visit.io.console.Screen();
  if (foregroundCode != -1) {
    screen.SetForeground(foreground);
    visit.colours.localForeground = static_cast<int16_t>(foreground);
  }
  if (backgroundCode != -1) {
    screen.SetBackground(background);
    visit.colours.localBackground = static_cast<int16_t>(background);
  }
  visit.colours.lastIntensity = static_cast<int16_t>(intensity);
  visit.colours.lastForegroundCode = static_cast<int16_t>(foregroundCode);
  visit.colours.lastBackgroundCode = static_cast<int16_t>(backgroundCode);
}

void Interpret(Session& visit, const std::string& sequence, char final) {
  ScreenBuffer& screen = visit.io.console.Screen();
  // Positions outside the text window, which only a file can ask for, are
  // clamped to it.
  auto place = [&](int row, int column) {
    if (row < 1) row = 1;
    if (row > ScreenBuffer::kWindowRows) row = ScreenBuffer::kWindowRows;
    screen.SetCursor(row, column);
  };
  switch (final) {
    case 'J':
      screen.ClearWindow();
      break;
    case 'm':
      InterpretColour(visit, sequence);
      break;
    case 'H':
    case 'h':
    case 'F':
    case 'f': {
      int row = NumberAt(sequence, 3, 2);
      size_t semicolon = sequence.find(';', 3);
      int column = semicolon == std::string::npos ? 0 : NumberAt(sequence, semicolon + 2, 2);
      place(row, column);
      break;
    }
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      size_t bracket = sequence.find('[');
      int n = bracket == std::string::npos ? 0 : NumberAt(sequence, bracket + 2, 1);
      int row = screen.CursorRow(), column = screen.CursorColumn();
      if (final == 'A') place(row - n, column);
      if (final == 'B') place(row + n, column);
      if (final == 'C') place(row, column + n);
      if (final == 'D' && column >= 3) place(row, column - n);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void LocalScreenWrite(Session& visit, std::string_view text) {
  ScreenBuffer& screen = visit.io.console.Screen();
  bool escape = false;
  std::string sequence;
  for (char c : text) {
    SafePoint(visit);
    CheckCarrier(visit);
    if (c == '\n') continue;
    if (c == '\b') {
      if (screen.CursorColumn() > 1)
        screen.SetCursor(screen.CursorRow(), screen.CursorColumn() - 1);
      continue;
    }
    if (c == '\x1b') {
      escape = true;
      sequence = "\x1b";
      continue;
    }
    if (escape) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        escape = false;
        Interpret(visit, sequence, c);
        sequence.clear();
      } else {
        sequence += c;
      }
      continue;
    }
    if (c == '\r') {
      screen.NewLine();
    } else {
      screen.Put(static_cast<uint8_t>(c));
    }
  }
}

void MoveCursor(Session& visit, int column, int row) {
  if (column < 1 || column > 80 || row < 1 || row > 24) return;
  CheckCarrier(visit);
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
