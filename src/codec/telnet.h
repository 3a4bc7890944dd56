// The telnet protocol on the caller's line: the module as a telnet server
// that echoes itself and sends 8-bit data, one character at a time.
//
// TelnetDecoder is fed the bytes as they arrive, in pieces of any size; it
// keeps its state between pieces, takes every command and subnegotiation
// out of the data, and gathers the answers owed to the other side.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wmbls {

namespace telnet {
constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetDecoder {
 public:
  TelnetDecoder();

  // What the server says first: WILL ECHO, WILL SUPPRESS-GO-AHEAD,
  // DO SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY. Marks those as asked, so
  // that the other side's agreement is not answered again.
  std::string Opening();

  // The data bytes in `bytes`; answers to the other side's requests are
  // appended to `replies`.
  std::string Feed(std::string_view bytes, std::string& replies);

  // Data for the line: every 255 doubled.
  static std::string Escape(std::string_view data);

  // Whether an option is on, on this side (WILL) or the other (DO).
  bool LocalOn(uint8_t option) const { return local_[option] == kOn; }
  bool RemoteOn(uint8_t option) const { return remote_[option] == kOn; }

 private:
  enum OptionState : uint8_t { kOff, kAsked, kOn };
  enum class Step { kData, kCommand, kOption, kSub, kSubIac };

  void Negotiate(uint8_t verb, uint8_t option, std::string& replies);

  Step step_ = Step::kData;
  uint8_t verb_ = 0;
  OptionState local_[256];
  OptionState remote_[256];
};

}  // namespace wmbls
