// Writes the web page's colour tables (pc-colours.js) from the module's own
// (codec/pc_colours.h), so that the page and its browser test draw and
// check the colours the local screen means: a script that sets
// WMBLS_COLOURS to {"pc": the sixteen colours in the PC's order as
// "#rrggbb", "ansiToPc": the PC colour of each ANSI colour 0 to 7}, its
// value one line of JSON for the test to read.
//
//   page_colours > pc-colours.js
#include <cstdio>
#include <string>

#include "codec/pc_colours.h"

int main() {
  std::string pc, order;
  for (int colour = 0; colour < 16; ++colour) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\"#%06x\"", static_cast<unsigned>(wmbls::kPcColourRgb[colour]));
    pc += (colour == 0 ? "" : ",") + std::string(hex);
  }
  for (int ansi = 0; ansi < 8; ++ansi)
    order += (ansi == 0 ? "" : ",") + std::to_string(wmbls::SwapColourOrder(ansi));
  std::printf(
      "// The PC's colours, written by the build from src/codec/pc_colours.h\n"
      "// (tools/page_colours.cc): the page draws with them, its test checks them.\n"
      "var WMBLS_COLOURS =\n{\"pc\":[%s],\"ansiToPc\":[%s]};\n",
      pc.c_str(), order.c_str());
  return std::ferror(stdout) == 0 ? 0 : 1;
}
