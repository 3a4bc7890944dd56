// A terminal taken over by a program that draws the PC screen on it: raw
// keyboard, the alternate screen, and both put back however the program
// ends.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

// Raw mode on `inFd` (no echo, no line editing, no signals from keys),
// the alternate screen blank on `outFd`. The settings found are put back
// at exit, on std::terminate and on fatal signals too. False when `inFd`
// is not a terminal.
bool EnterRawTerminal(int inFd, int outFd);

// The terminal as it was found; nothing when it was not taken over or was
// put back already. Async-signal-safe.
void LeaveRawTerminal();

// True once after each change of the terminal's size.
bool TakeTerminalResize();

// Reads what `fd` has waiting, without waiting more than one read; false
// when it has closed.
bool ReadWaiting(int fd, std::string& into);

}  // namespace wmbls
