#include "codec/utf8_input.h"

#include "codec/cp437.h"

namespace wmbls {

std::string Utf8Input::Feed(std::string_view bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (missing_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        code_ = (code_ << 6) | (byte & 0x3F);
        if (--missing_ == 0 && code_ >= least_ && !(code_ >= 0xD800 && code_ <= 0xDFFF)) {
          std::optional<uint8_t> mapped = Cp437FromCodePoint(code_);
          if (mapped && *mapped >= 128) out += static_cast<char>(*mapped);
        }
        continue;
      }
      missing_ = 0;  // cut short: forget it, read this byte as a new start
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if ((byte & 0xE0) == 0xC0) {
      code_ = byte & 0x1F;
      missing_ = 1;
      least_ = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      code_ = byte & 0x0F;
      missing_ = 2;
      least_ = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      code_ = byte & 0x07;
      missing_ = 3;
      least_ = 0x10000;
    }
    // A stray continuation byte or an impossible lead byte: dropped.
  }
  return out;
}

}  // namespace wmbls
