// The local screen's half of the output path: a small ANSI interpreter
// that draws converted text on the node's screen as the caller's terminal
// shows it.
//
// It reads colour (m), position (H, f, and h, F as the same), clearing (J)
// and single-digit cursor moves (A to D); other sequences are dropped. It
// keeps, between texts, the last intensity and colours it was given, as a
// terminal does; a sequence takes effect only when its final letter comes
// in the same text.
#pragma once

#include <string>

#include "codec/screen.h"
#include "session/session.h"

namespace wmbls {

class LocalAnsiWriter {
 public:
  LocalAnsiWriter(ScreenBuffer& screen, ColourMemory& colours);

  // Draws one character of converted text.
  void Put(char c);

 private:
  void Interpret(const std::string& sequence, char final);
  void InterpretColour(const std::string& sequence);

  ScreenBuffer& screen_;
  ColourMemory& colours_;
  bool escape_ = false;
  std::string sequence_;
};

}  // namespace wmbls
