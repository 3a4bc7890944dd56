// Code page 437, the IBM PC character set, as Unicode for a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wmbls {

// The Unicode character the PC screen shows for a byte: the accented,
// box, block, Greek and mathematical characters above 127, the symbols
// (smileys, card suits, arrows) of the control codes 1 to 31, the house
// for 127, and a blank for 0.
char32_t Cp437CodePoint(uint8_t byte);

// The same character encoded as UTF-8.
const std::string& Cp437Glyph(uint8_t byte);

// Every byte of `bytes` as its glyph in UTF-8: the text as the PC shows
// it, with no control character left in it.
std::string Cp437ToUtf8(std::string_view bytes);

// Text for a UTF-8 terminal: bytes below 128 (control codes and escape
// sequences included) unchanged, every byte from 128 to 255 as its glyph.
std::string Cp437TextToUtf8(std::string_view bytes);

// The byte of code page 437 that shows a Unicode character typed on a
// terminal: printable ASCII and the characters 128 to 255; nothing for
// every other character.
std::optional<uint8_t> Cp437FromCodePoint(char32_t c);

}  // namespace wmbls
