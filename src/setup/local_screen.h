// The installer's view of the local console: text printed straight into
// the screen cells in one of the PC colours, keys, and typed lines.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace wmbls {

// The PC text colours the installer uses.
enum Colour : int {
  kBlue = 1,
  kCyan = 3,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;

class LocalScreen {
 public:
  explicit LocalScreen(Platform& platform) : platform_(platform) {}

  // The whole screen blank, cursor home.
  void Clear();
  void MoveTo(int row, int column);
  // Text at the cursor in `colour`; the cursor moves on.
  void Print(std::string_view text, int colour);
  // Text, then column 1 of the next row.
  void PrintLine(std::string_view text, int colour);
  void NewLine();

  // The waiting key, or "" when there is none.
  std::string ReadKey();
  // Sleeps until a key may be waiting or the monotonic clock reaches
  // `deadline`.
  void WaitUntil(double deadline);
  double Now();
  // Sleeps until a key comes and returns it.
  std::string WaitKey();
  // A line typed and echoed in `colour`, ended by Enter, which moves to the
  // next row. Backspace (8 or 127) takes back the last character.
  std::string ReadLine(int colour);
  // Shows the cell buffer, before the program ends.
  void Refresh();

  ScreenBuffer& Cells() { return platform_.console.Screen(); }
  Disk& FileStore() { return platform_.disk; }

 private:
  void EraseLastEcho();
  Platform& platform_;
};

}  // namespace wmbls
