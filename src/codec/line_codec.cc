#include "codec/line_codec.h"

#include "codec/cp437.h"

namespace wmbls {

std::string LineCodec::Outgoing(std::string_view bytes) const {
  std::string text = utf8_ ? Cp437TextToUtf8(bytes) : std::string(bytes);
  return telnet_ ? TelnetDecoder::Escape(text) : text;
}

std::string LineCodec::Incoming(std::string_view bytes, std::string& replies) {
  std::string data = telnet_ ? decoder_.Feed(bytes, replies) : std::string(bytes);
  return utf8_ ? utf8Input_.Feed(data) : data;
}

}  // namespace wmbls
