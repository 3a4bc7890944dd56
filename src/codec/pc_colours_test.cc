#include "codec/pc_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wmbls {
namespace {

// ANSI colour n has red when bit 0 is set, green for bit 1, blue for bit 2:
// the PC colour the swap gives for it shows just those, dim, and its bright
// form the same at full strength (dark yellow is the PC's brown: its green
// at half).
TEST(PcColours, EachAnsiColourLooksAsItsBitsSay) {
  for (int ansi = 0; ansi < 8; ++ansi) {
    uint32_t dim = kPcColourRgb[SwapColourOrder(ansi)];
    uint32_t bright = kPcColourRgb[SwapColourOrder(ansi) + 8];
    uint32_t red = dim >> 16, green = (dim >> 8) & 0xff, blue = dim & 0xff;
    EXPECT_EQ(red, ansi & 1 ? 0xaau : 0u) << ansi;
    EXPECT_EQ(green, ansi & 2 ? (ansi == 3 ? 0x55u : 0xaau) : 0u) << ansi;
    EXPECT_EQ(blue, ansi & 4 ? 0xaau : 0u) << ansi;
    for (int shift : {16, 8, 0}) {
      uint32_t channel = (bright >> shift) & 0xff;
      uint32_t was = (dim >> shift) & 0xff;
      EXPECT_EQ(channel, was == 0 ? 0x55u : 0xffu) << ansi << " " << shift;
    }
  }
}

TEST(PcColours, TheSwapIsItsOwnInverse) {
  for (int colour = 0; colour < 8; ++colour)
    EXPECT_EQ(SwapColourOrder(SwapColourOrder(colour)), colour);
}

}  // namespace
}  // namespace wmbls
