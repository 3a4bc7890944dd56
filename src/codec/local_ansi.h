// The local screen's half of the output path: a small ANSI interpreter
// that draws converted text on the node's screen as the caller's terminal
// shows it.
//
// It reads colour (m), position (H, f, and h, F as the same), clearing (J)
// and single-digit cursor moves (A to D); other sequences are dropped. It
// keeps, between texts, the last intensity and colours it was given, as a
// terminal does; a sequence takes effect only when its final letter comes
// in the same text. One writer lasts the whole visit.
#pragma once

#include <cstdint>
#include <string>

#include "codec/screen.h"

namespace wmbls {

// What the writer remembers between texts: the last intensity and colours
// it was given and the colour the local screen writes in.
struct ColourMemory {
  int16_t lastIntensity = -1;
  int16_t lastForegroundCode = -1;
  int16_t lastBackgroundCode = -1;
  int16_t localForeground = 7;
  int16_t localBackground = 0;
};

class LocalAnsiWriter {
 public:
  // Starts a text drawn on `screen`: a sequence the text before left open
  // is dropped.
  void BeginText(ScreenBuffer& screen);
  // Draws one character of the text begun last.
  void Put(char c);

  ColourMemory& Colours() { return colours_; }
  const ColourMemory& Colours() const { return colours_; }

 private:
  void Interpret(const std::string& sequence, char final);
  void InterpretColour(const std::string& sequence);

  ScreenBuffer* screen_ = nullptr;
  ColourMemory colours_;
  bool escape_ = false;
  std::string sequence_;
};

}  // namespace wmbls
