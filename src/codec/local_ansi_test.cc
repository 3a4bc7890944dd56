#include "codec/local_ansi.h"

#include <gtest/gtest.h>

#include <string_view>

namespace wmbls {
namespace {

void Draw(ScreenBuffer& screen, LocalAnsiWriter& writer, std::string_view text) {
  writer.BeginText(screen);
  for (char c : text) writer.Put(c);
}

TEST(LocalAnsiWriter, TheColoursOfOneTextCarryIntoTheNext) {
  ScreenBuffer screen;
  LocalAnsiWriter writer;
  const ColourMemory& colours = writer.Colours();
  Draw(screen, writer, "\x1b[0;33;44m");
  EXPECT_EQ(colours.localForeground, 6);  // ANSI yellow, dim: PC brown
  EXPECT_EQ(colours.localBackground, 1);  // ANSI blue: PC blue
  // An intensity alone, in a later text, brightens the remembered colour.
  Draw(screen, writer, "\x1b[1mX");
  EXPECT_EQ(screen.At(1, 1).ch, 'X');
  EXPECT_EQ(screen.At(1, 1).fg, 14);
  EXPECT_EQ(screen.At(1, 1).bg, 1);
  EXPECT_EQ(colours.lastIntensity, 1);
}

TEST(LocalAnsiWriter, ASequenceCutAtTheEndOfATextIsNotCompletedByTheNext) {
  ScreenBuffer screen;
  LocalAnsiWriter writer;
  Draw(screen, writer, "ab\x1b[5;");
  Draw(screen, writer, "9Hc");
  // "9Hc" is drawn as text where "ab" stopped; the cursor never moved.
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "ab9Hc");
}

TEST(LocalAnsiWriter, LineEndsAndBackspaces) {
  ScreenBuffer screen;
  LocalAnsiWriter writer;
  Draw(screen, writer, "ab\bc\r\nd\n");
  EXPECT_EQ(screen.RowText(1).substr(0, 2), "ac");
  EXPECT_EQ(screen.RowText(2).substr(0, 1), "d");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 2);
}

}  // namespace
}  // namespace wmbls
