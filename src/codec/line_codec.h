// How the bytes of the visit are coded on the caller's line: plain code
// page 437 as the module speaks it, or inside telnet, or as UTF-8, or both.
#pragma once

#include <string>
#include <string_view>

#include "codec/telnet.h"
#include "codec/utf8_input.h"

namespace wmbls {

class LineCodec {
 public:
  LineCodec(bool telnet, bool utf8) : telnet_(telnet), utf8_(utf8) {}

  // What is sent before anything else (the telnet negotiation), or nothing.
  std::string Opening() { return telnet_ ? decoder_.Opening() : std::string(); }
  // The module's bytes as the line carries them.
  std::string Outgoing(std::string_view bytes) const;
  // The caller's bytes as the module reads them; answers owed to the other
  // side are appended to `replies`.
  std::string Incoming(std::string_view bytes, std::string& replies);

 private:
  bool telnet_;
  bool utf8_;
  TelnetDecoder decoder_;
  Utf8Input utf8Input_;
};

}  // namespace wmbls
