// The telnet decoder: any bytes from the other side, fed in two pieces
// split where the first byte says, give the same data and the same answers
// as fed at once; every answer is a whole command; data written back with
// Escape decodes to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/telnet.h"

namespace {

void CheckReplies(const std::string& replies) {
  using namespace wmbls::telnet;
  for (size_t at = 0; at < replies.size(); at += 3) {
    if (at + 3 > replies.size() || static_cast<uint8_t>(replies[at]) != kIac) std::abort();
    uint8_t verb = static_cast<uint8_t>(replies[at + 1]);
    if (verb != kDo && verb != kDont && verb != kWill && verb != kWont) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t split = data[0] % (bytes.size() + 1);

  wmbls::TelnetDecoder whole;
  std::string wholeReplies = whole.Opening();
  std::string wholeData = whole.Feed(bytes, wholeReplies);

  wmbls::TelnetDecoder pieces;
  std::string pieceReplies = pieces.Opening();
  std::string pieceData = pieces.Feed(bytes.substr(0, split), pieceReplies);
  pieceData += pieces.Feed(bytes.substr(split), pieceReplies);
  if (pieceData != wholeData || pieceReplies != wholeReplies) std::abort();
  CheckReplies(wholeReplies);

  // The data sent back, escaped, reads as the same data on a fresh line.
  wmbls::TelnetDecoder echo;
  std::string ignored;
  if (echo.Feed(wmbls::TelnetDecoder::Escape(wholeData), ignored) != wholeData) std::abort();
  return 0;
}
