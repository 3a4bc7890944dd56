#include "setup/local_screen.h"

namespace wmbls {
namespace {

// A typed line stops growing here, as on the PC.
constexpr size_t kMaxLineLength = 255;
// How long one sleep for a key lasts at most; a key ends it at once.
constexpr double kKeyWaitSeconds = 1.0;

constexpr char kBackspace = 8;
constexpr char kDelete = 127;

}  // namespace

void LocalScreen::Clear() { Cells().ClearAll(); }

void LocalScreen::MoveTo(int row, int column) { Cells().SetCursor(row, column); }

void LocalScreen::Print(std::string_view text, int colour) {
  ScreenBuffer& cells = Cells();
  cells.SetForeground(colour);
  for (char c : text) cells.Put(static_cast<uint8_t>(c));
}

void LocalScreen::PrintLine(std::string_view text, int colour) {
  Print(text, colour);
  NewLine();
}

void LocalScreen::NewLine() { Cells().NewLine(); }

std::string LocalScreen::ReadKey() { return platform_.console.ReadKey(); }

void LocalScreen::WaitUntil(double deadline) { platform_.waiter.WaitUntil(deadline); }

double LocalScreen::Now() { return platform_.clock.Monotonic(); }

std::string LocalScreen::WaitKey() {
  for (;;) {
    std::string key = ReadKey();
    if (!key.empty()) return key;
    WaitUntil(Now() + kKeyWaitSeconds);
  }
}

std::string LocalScreen::ReadLine(int colour) {
  std::string line;
  for (;;) {
    std::string key = WaitKey();
    if (key.size() != 1) continue;  // keys without a character
    char c = key[0];
    if (c == kEnter) break;
    if (c == kBackspace || c == kDelete) {
      if (!line.empty()) {
        line.pop_back();
        EraseLastEcho();
      }
    } else if (static_cast<unsigned char>(c) >= ' ' && line.size() < kMaxLineLength) {
      line += c;
      Print(key, colour);
    }
  }
  NewLine();
  return line;
}

void LocalScreen::EraseLastEcho() {
  ScreenBuffer& cells = Cells();
  int row = cells.CursorRow();
  int column = cells.CursorColumn() - 1;
  if (column < 1) {
    column = ScreenBuffer::kColumns;
    --row;
  }
  cells.SetCursor(row, column);
  // Written in place: a Put in the last column would move on and scroll.
  cells.WriteAt(row, column, " ", cells.Foreground(), cells.Background());
}

void LocalScreen::Refresh() { platform_.console.Refresh(); }

}  // namespace wmbls
