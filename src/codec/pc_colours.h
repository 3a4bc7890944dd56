// The PC's sixteen colours against the ANSI colour numbers, and what each
// looks like.
//
// The PC counts blue before red, ANSI red before blue; the swap is its own
// inverse, so one table turns either order into the other. Colours 8 to 15
// are the bright forms of 0 to 7. The web page and its browser test take
// these tables from here (tools/page_colours.cc writes them for the page).
#pragma once

#include <cstdint>

namespace wmbls {

// The PC's colours in its own order, as 0xRRGGBB: the CGA's, with brown for
// dark yellow.
inline constexpr uint32_t kPcColourRgb[16] = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};

// An ANSI colour number 0..7 for a PC colour 0..7, and the other way round.
constexpr int SwapColourOrder(int colour) {
  constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwapped[colour & 7];
}

}  // namespace wmbls
