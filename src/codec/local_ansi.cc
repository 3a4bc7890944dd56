#include "codec/local_ansi.h"

#include "codec/pc_colours.h"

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

}  // namespace

void LocalAnsiWriter::BeginText(ScreenBuffer& screen) {
  screen_ = &screen;
  escape_ = false;
  sequence_.clear();
}

void LocalAnsiWriter::Put(char c) {
  if (c == '\n') return;
  if (c == '\b') {
    if (screen_->CursorColumn() > 1)
      screen_->SetCursor(screen_->CursorRow(), screen_->CursorColumn() - 1);
    return;
  }
  if (c == '\x1b') {
    escape_ = true;
    sequence_.assign(1, '\x1b');
    return;
  }
  if (escape_) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      escape_ = false;
      Interpret(sequence_, c);
      sequence_.clear();
    } else {
      sequence_ += c;
    }
    return;
  }
  if (c == '\r') {
    screen_->NewLine();
  } else {
    screen_->Put(static_cast<uint8_t>(c));
  }
}

void LocalAnsiWriter::InterpretColour(const std::string& sequence) {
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
    foregroundCode = colours_.lastForegroundCode;
    backgroundCode = colours_.lastBackgroundCode;
  }
  if (intensity == -1) intensity = colours_.lastIntensity;

  int foreground = 0;
  if (foregroundCode >= 30 && foregroundCode <= 37) {
    if (intensity == 0) foreground = SwapColourOrder(foregroundCode - 30);
    if (intensity == 1) foreground = 8 + SwapColourOrder(foregroundCode - 30);
  }
  int background =
      (backgroundCode >= 40 && backgroundCode <= 47) ? SwapColourOrder(backgroundCode - 40) : 0;

  ScreenBuffer& screen = *screen_;
  if (foregroundCode != -1) {
    screen.SetForeground(foreground);
    colours_.localForeground = static_cast<int16_t>(foreground);
  }
  if (backgroundCode != -1) {
    screen.SetBackground(background);
    colours_.localBackground = static_cast<int16_t>(background);
  }
  colours_.lastIntensity = static_cast<int16_t>(intensity);
  colours_.lastForegroundCode = static_cast<int16_t>(foregroundCode);
  colours_.lastBackgroundCode = static_cast<int16_t>(backgroundCode);
}

void LocalAnsiWriter::Interpret(const std::string& sequence, char final) {
  ScreenBuffer& screen = *screen_;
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
      InterpretColour(sequence);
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

}  // namespace wmbls
