// The caller's side of the visit: the line and the local screen that
// mirrors it, the keys read but not yet taken, the sysop's chat and the
// interpreter that draws the caller's screen on the local one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/local_ansi.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "session/visit_call.h"
#include "session/visit_label.h"
#include "session/visit_timer.h"

namespace wmbls {

// The sysop's chat: not offered (outside the shop's prompts), offered (^T
// starts it), or under way (^T ends it).
enum class ChatMode { kOff, kOffered, kChatting };

// Bytes read from the line but not yet taken (those of `bytes` from `start`
// on), how many of them at the front came with the last Enter and outlast
// a flush, whether the last byte taken was a carriage return, and how many
// bytes this visit dropped for want of room.
struct HeldKeys {
  std::string bytes;
  size_t start = 0;
  size_t kept = 0;
  bool afterCarriageReturn = false;
  uint64_t dropped = 0;
};

struct CallerLine {
  CallerLine(SerialKit& lineKit, Console& localConsole, VisitTimer& visitTimer,
             VisitLabel& visitLabel)
      : serial(lineKit), console(localConsole), timer(visitTimer), label(visitLabel) {}

  SerialKit& serial;
  Console& console;
  VisitTimer& timer;
  VisitLabel& label;
  bool remote = false;  // a caller on a line; a local visit has none to lose
  HeldKeys keys;
  ChatMode chat = ChatMode::kOff;
  LocalAnsiWriter localScreen;  // draws what the caller is sent on the local screen
  bool stalled = false;         // the visit is ending on a line that takes nothing
  // When the current wait for a key began (seconds since midnight), or -1.
  double keyWaitStart = -1;
  std::vector<std::string> localReport;  // lines shown on the local screen only
  // The call, whose log takes each of those lines as it is shown.
  VisitCall* call = nullptr;
};

// Ends the visit through the common exit when the caller's line has hung
// up; a local visit has no line to lose.
void CheckCarrier(CallerLine& line);

// Writes a line on the local screen only, at the cursor in the current
// colour, then a line break; the line is also kept for the sysop's log,
// and goes at once to the call log when there is one.
void WriteLocalLine(CallerLine& line, const std::string& text);

}  // namespace wmbls
