#include "setup/menu.h"

#include <string>

#include "common/text.h"
#include "setup/local_screen.h"

namespace wmbls {
namespace {

constexpr int kUp = 72;    // "H", the scan code of the up arrow
constexpr int kDown = 80;  // "P", the scan code of the down arrow

// Yellow, light green, light red, light magenta, and round again.
int NextMarkerColour(int colour) {
  switch (colour) {
    case kYellow:
      return kLightGreen;
    case kLightGreen:
      return kLightRed;
    case kLightRed:
      return kLightMagenta;
    default:
      return kYellow;
  }
}

// The code that counts of a key: the scan code of an extended key (the
// second of its two characters), the character of any other.
int KeyCode(const std::string& key) { return static_cast<unsigned char>(key.back()); }

}  // namespace

int MenuSelect(LocalScreen& screen, int entryCount, int topRow) {
  int selected = 1;
  int colour = kYellow;
  double changedAt = screen.Now();
  for (;;) {
    screen.MoveTo(topRow + selected, kMarkerColumn);
    if (screen.Now() - changedAt > kBlinkSeconds) {
      changedAt = screen.Now();
      colour = NextMarkerColour(colour);
    }
    screen.Print("$", colour);

    std::string key = screen.ReadKey();
    if (key.empty()) {
      // Sleeps to just past the next change of colour, or until a key.
      screen.WaitUntil(changedAt + kBlinkSeconds * 1.01);
      continue;
    }
    int code = KeyCode(key);
    if (code == kEnter || code == ' ') return selected;
    int letter = FoldUpper(static_cast<char>(code)) - 64;
    if (letter >= 1 && letter <= entryCount) return letter;
    if (code == kUp || code == kDown) {
      screen.MoveTo(topRow + selected, kMarkerColumn);
      screen.Print(" ", colour);
      selected += code == kUp ? -1 : 1;
      if (selected < 1) selected = entryCount;
      if (selected > entryCount) selected = 1;
    }
    if (code == kEscape) return 0;
  }
}

}  // namespace wmbls
