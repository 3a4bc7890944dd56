// Keys typed on a UTF-8 terminal, turned into code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wmbls {

// Fed the bytes as they arrive, in pieces of any size: bytes below 128 pass
// unchanged; a UTF-8 character, even one split between pieces, becomes its
// code page 437 byte from 128 to 255, or nothing when it has none. Broken
// sequences are dropped; the byte that broke one is read afresh.
class Utf8Input {
 public:
  std::string Feed(std::string_view bytes);

 private:
  char32_t code_ = 0;
  int missing_ = 0;     // continuation bytes still to come
  char32_t least_ = 0;  // the smallest code point of this length
};

}  // namespace wmbls
