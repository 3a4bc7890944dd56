#include "terminal/screen_writer.h"

#include "common/text.h"
#include "common/text_file.h"
#include "core/exit.h"
#include "core/timer.h"
#include "core/visit.h"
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

void InterpretColour(Visit& visit, const std::string& sequence) {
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
    foregroundCode = visit.lastForegroundCode;
    backgroundCode = visit.lastBackgroundCode;
  }
  if (intensity == -1) intensity = visit.lastIntensity;

  static constexpr int kDim[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  static constexpr int kBright[8] = {8, 12, 10, 14, 9, 13, 11, 15};
  int foreground = 0;
  if (foregroundCode >= 30 && foregroundCode <= 37) {
    if (intensity == 0) foreground = kDim[foregroundCode - 30];
    if (intensity == 1) foreground = kBright[foregroundCode - 30];
  }
  int background = (backgroundCode >= 40 && backgroundCode <= 47) ? kDim[backgroundCode - 40] : 0;

  ScreenBuffer& screen = visit.io.console.Screen();
  if (foregroundCode != -1) {
    screen.SetForeground(foreground);
    visit.localForeground = static_cast<int16_t>(foreground);
  }
  if (backgroundCode != -1) {
    screen.SetBackground(background);
    visit.localBackground = static_cast<int16_t>(background);
  }
  visit.lastIntensity = static_cast<int16_t>(intensity);
  visit.lastForegroundCode = static_cast<int16_t>(foregroundCode);
  visit.lastBackgroundCode = static_cast<int16_t>(backgroundCode);
}

void Interpret(Visit& visit, const std::string& sequence, char final) {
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

void LocalScreenWrite(Visit& visit, std::string_view text) {
  ScreenBuffer& screen = visit.io.console.Screen();
  bool escape = false;
  std::string sequence;
  for (char c : text) {
    SafePoint(visit);
    if (visit.remoteCaller == 1 && visit.io.serial.CarrierLost()) ExitVisit(visit);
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

void MoveCursor(Visit& visit, int column, int row) {
  if (column < 1 || column > 80 || row < 1 || row > 24) return;
  if (visit.remoteCaller == 1 && visit.io.serial.CarrierLost()) ExitVisit(visit);
  ShowText(visit, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void ClearScreen(Visit& visit) { ShowText(visit, "\x1b[2J"); }

void ShowAnsiFile(Visit& visit, const std::string& fileName) {
  std::string directory = visit.hostDataDirectory;
  if (visit.nextFileFromModuleDirectory > 0) {
    directory = visit.moduleDirectory;
    visit.nextFileFromModuleDirectory = 0;
  }
  std::string contents = ReadTextFile(visit.io.disk, directory + fileName);
  for (const std::string& line : SplitLines(contents)) {
    SafePoint(visit);
    ShowText(visit, line);
    if (visit.remoteCaller == 1 && visit.io.serial.CarrierLost()) ExitVisit(visit);
  }
}

}  // namespace wmbls
