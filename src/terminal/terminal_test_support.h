// Shared by the terminal tests: a visit's line in the state the start-up
// leaves it in once the timer runs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "session/timer.h"
#include "terminal/status_line.h"

namespace wmbls {

// The timer running with `minutes` left and the status line drawn, as
// after the start-up; both screens cleared, cursor home. `visit` is a whole
// visit or the parts of one that a line rig holds.
template <typename Parts>
void RunTimerWithStatusLine(Parts& visit, int minutes) {
  visit.label.callerName = "Bobby";
  visit.label.bbsUserName = "Bob Jones";
  visit.timer.minutesLeft = minutes;
  visit.timer.secondsLeft = 0;
  visit.timer.statusLine = true;
  SetUpTimer(visit.timer);
  ReleaseTimer(visit.timer);
  DrawStatusLine(visit.line);
}

// The sysop's files made with ANSI art editors: the art ends at a Ctrl-Z,
// after which comes a SAUCE record that nobody is meant to see.
inline std::string Field(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

// What an art editor writes after the art: Ctrl-Z, a comment block and the
// 128-byte SAUCE record.
inline std::string SauceTail() {
  std::string comment = "COMNT" + Field("Drawn for the demo shop, no copying", 64);
  std::string sauce = "SAUCE00" + Field("Glitch's Front Door", 35) + Field("A. Sysop", 20) +
                      Field("Night Owls", 20) + "20261222";
  sauce += std::string("\x40\x0F\x00\x00\x01\x01\x50\x00\x19\x00\x00\x00\x00\x00\x01\x01", 16);
  sauce += Field("IBM VGA", 22);
  EXPECT_EQ(sauce.size(), 128u);
  return "\x1a" + comment + sauce;
}

// The art's lines, the last one without a line end, as editors save it.
inline const std::string kArt =
    "\x1b[2J\x1b[1;33m\xDB\xDB Front Door \xDB\xDB\r\n`!Glitch's place\r\n\x1b[0m";

inline void ExpectNoTail(const std::string& where, const std::string& what) {
  for (const char* piece : {"\x1a", "COMNT", "SAUCE00", "Drawn for the demo", "A. Sysop"})
    EXPECT_EQ(where.find(piece), std::string::npos) << what << " shows " << piece;
}

}  // namespace wmbls
