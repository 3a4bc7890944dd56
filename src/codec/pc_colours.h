// The PC's sixteen colours against the ANSI colour numbers.
//
// The PC counts blue before red, ANSI red before blue; the swap is its own
// inverse, so one table turns either order into the other. Colours 8 to 15
// are the bright forms of 0 to 7.
#pragma once

namespace wmbls {

// An ANSI colour number 0..7 for a PC colour 0..7, and the other way round.
constexpr int SwapColourOrder(int colour) {
  constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwapped[colour & 7];
}

}  // namespace wmbls
