// The local console: the node's screen and keyboard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codec/screen.h"
#include "platform/visit_status.h"

namespace wmbls {

class Console {
 public:
  Console() = default;
  // A copy has cells of its own, with the content of the original's.
  Console(const Console& other) : own_(*other.screen_) {}
  Console& operator=(const Console& other) {
    if (this != &other) *screen_ = *other.screen_;
    return *this;
  }
  virtual ~Console() = default;
  ScreenBuffer& Screen() { return *screen_; }
  // The next local key: one character, or character 0 and the PC scan code
  // for keys without a character; empty when no key is waiting.
  virtual std::string ReadKey() = 0;
  // Shows the cell buffer where the sysop can see it (nothing without one).
  virtual void Refresh() {}
  // A descriptor that becomes readable when a key arrives, or -1.
  virtual int InputFd() const { return -1; }
  // Puts the terminal back as it was found.
  virtual void Restore() {}
  // What the visit is doing, for the sysop's monitors (nothing without any).
  virtual void SetStatus(const VisitStatus& /*status*/) {}
  // Reports for the sysop gathered since the last call, to be shown once
  // the terminal is restored.
  virtual std::vector<std::string> TakeReports() { return {}; }

 protected:
  // Shows the cells of `other` instead of its own (a console that wraps
  // another one).
  void ShareScreen(Console& other) { screen_ = &other.Screen(); }

 private:
  ScreenBuffer own_;
  ScreenBuffer* screen_ = &own_;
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
