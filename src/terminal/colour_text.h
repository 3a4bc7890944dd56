// Colour-code text: a backtick and one code character select a colour.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

struct CallerLine;

// Tests the carrier, then converts the colour codes to ANSI sequences and
// shows the text: first the whole of it to the caller, then on the local
// screen.
void ShowText(CallerLine& line, std::string_view text);

// The ANSI sequence ESC[i;f;bm for a PC foreground and background colour.
std::string ColourSequence(int foreground, int background);

// ShowText of ColourSequence.
void SetColour(CallerLine& line, int foreground, int background);

// The text without its colour codes and asterisks, with one blank appended
// (which the last code eats when the text ends in a backtick).
std::string PlainName(std::string_view text);

// The conversion ShowText makes, without showing anything.
std::string ConvertColourCodes(std::string_view text);

}  // namespace wmbls
