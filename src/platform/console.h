// The local console: the node's screen and keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/screen.h"

namespace wmbls {

class Console {
 public:
  virtual ~Console() = default;
  ScreenBuffer& Screen() { return screen_; }
  // The next local key: one character, or character 0 and the PC scan code
  // for keys without a character; empty when no key is waiting.
  virtual std::string ReadKey() = 0;
  // Shows the cell buffer where the sysop can see it (nothing without one).
  virtual void Refresh() {}
  // A descriptor that becomes readable when a key arrives, or -1.
  virtual int InputFd() const { return -1; }
  // Puts the terminal back as it was found.
  virtual void Restore() {}

 private:
  ScreenBuffer screen_;
};

// A console that keeps its cell buffer but has no screen and no keyboard.
std::unique_ptr<Console> MakeHeadlessConsole();

}  // namespace wmbls

namespace wmbls {

// The sysop's console on the terminal of standard input and output, or
// nullptr when either is not a terminal.
std::unique_ptr<Console> MakeTerminalConsole();

// The terminal console, or a headless one when standard input and output
// are not a terminal or are the caller's line (a WMBLS_COMn variable names
// stdio, or a descriptor of the same file).
std::unique_ptr<Console> MakeLocalConsole();

// True when standard error is the caller's line in the same way, so that
// the sysop's reports must not go there.
bool StandardErrorIsTheLine();

}  // namespace wmbls
