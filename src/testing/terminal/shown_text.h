// What the caller sees of the texts the module shows: colour-code text as
// ShowText converts it, and the press-any-key prompt several screens end
// with, for the tests of every floor from the terminal up.
#pragma once

#include <string>
#include <string_view>

#include "terminal/colour_text.h"

namespace wmbls {

// What the caller sees of a colour-code text.
std::string Ansi(const std::string& colourText);

// True when the caller of `run` (a rig or a whole visit) has received
// `colourText` as ShowText converts it.
template <typename Run>
bool CallerSaw(const Run& run, std::string_view colourText) {
  return run.Sent().find(ConvertColourCodes(colourText)) != std::string::npos;
}

// The press-any-key prompt and what follows the key, as colour-code text.
extern const std::string kAnyKeyPrompt;
extern const std::string kAfterAnyKey;

}  // namespace wmbls
