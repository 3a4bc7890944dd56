/*
 * Checks the code page 437 glyphs and the bytes RenderScreen produces from them. Small differences
 * between two images are compared with the exact escape sequences expected. Full draws go through
 * Replay, a tiny terminal that rebuilds the grid from the bytes and reports failure on input it
 * does not know.
 */
#include "codec/screen_render.h"

#include <gtest/gtest.h>

#include "codec/cp437.h"

namespace wmbls {
namespace {

TEST(Cp437, GlyphSpotChecks) {
  EXPECT_EQ(Cp437Glyph(219), "█");
  EXPECT_EQ(Cp437Glyph(196), "─");
  EXPECT_EQ(Cp437Glyph(179), "│");
  EXPECT_EQ(Cp437Glyph(222), "▐");
  EXPECT_EQ(Cp437Glyph(174), "«");
  EXPECT_EQ(Cp437Glyph(175), "»");
  EXPECT_EQ(Cp437Glyph(1), "☺");
  EXPECT_EQ(Cp437Glyph(2), "☻");
  EXPECT_EQ(Cp437Glyph(3), "♥");
  EXPECT_EQ(Cp437Glyph(27), "←");
  EXPECT_EQ(Cp437Glyph(0), " ");
  EXPECT_EQ(Cp437Glyph(127), "⌂");
  EXPECT_EQ(Cp437Glyph(130), "é");
  EXPECT_EQ(Cp437Glyph(201), "╔");
  EXPECT_EQ(Cp437Glyph(224), "α");
  EXPECT_EQ(Cp437Glyph(227), "π");
  EXPECT_EQ(Cp437Glyph(251), "√");
  EXPECT_EQ(Cp437Glyph(255), "\u00a0");
  EXPECT_EQ(Cp437Glyph('A'), "A");
}

// Covers the C0 range, DEL and the C1 range 0x80 to 0x9F, since a terminal may act on a code point
// from these instead of drawing it.
TEST(Cp437, NoGlyphIsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    char32_t c = Cp437CodePoint(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) << b;
  }
}

// The reverse lookup gives one byte per code point, so two bytes sharing a glyph would fail here.
// Byte 0 is drawn as a space just like 0x20, and so lies outside the loop.
TEST(Cp437, AllGlyphsAreDistinctAndRoundTripAbove127) {
  for (int b = 0x20; b < 256; ++b) {
    if (b == 0x7F) continue;
    EXPECT_EQ(Cp437FromCodePoint(Cp437CodePoint(static_cast<uint8_t>(b))), b) << b;
  }
}

// Escape and carriage return come out as their picture glyphs here, unlike in Cp437TextToUtf8,
// which lets low bytes pass.
TEST(Cp437, ToUtf8) { EXPECT_EQ(Cp437ToUtf8("a\x1b\xdb\r"), "a←█♪"); }

ScreenImage Blank() { return ScreenImage::Of(ScreenBuffer()); }

// Undoes a rendering onto an 80x25 grid of glyphs, refusing any byte that is
// not a glyph, a cursor position or a colour.
struct Replayed {
  // A cell that is never drawn keeps "?" and an empty colour, so a gap in a full draw shows up in
  // the comparison.
  std::vector<std::string> glyphs = std::vector<std::string>(80 * 25, "?");
  std::vector<std::string> colours = std::vector<std::string>(80 * 25, "");
  int row = 1, column = 1;
  bool ok = true;
};

// Follows the bytes with a cursor and a current colour, as a terminal would. On bad input the
// comma expression first clears ok and then returns what was replayed so far, so callers must look
// at ok before the grid.
Replayed Replay(const std::string& bytes) {
  Replayed r;
  std::string colour;
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      size_t end = bytes.find_first_of("Hm", i);
      if (end == std::string::npos || bytes[i + 1] != '[') return r.ok = false, r;
      std::string body = bytes.substr(i + 2, end - i - 2);
      if (body.find_first_not_of("0123456789;") != std::string::npos) return r.ok = false, r;
      if (bytes[end] == 'H') {
        // For the body "12;34" stoi stops at the semicolon and gives row 12; the part behind it
        // gives column 34.
        r.row = std::stoi(body);
        r.column = std::stoi(body.substr(body.find(';') + 1));
      } else {
        colour = body;
      }
      i = end + 1;
      continue;
    }
    if (b < 0x20 || b == 0x7f) return r.ok = false, r;
    // The lead byte tells how long the UTF-8 glyph is: 0xE2, which starts the block glyph, means 3
    // bytes.
    size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    int at = (r.row - 1) * 80 + (r.column - 1);
    // The column needs its own check: row 1, column 81 would give index 80, a valid cell of row 2.
    // The replay never wraps, so a renderer that relied on wrapping fails here.
    if (at < 0 || at >= 80 * 25 || r.column > 80) return r.ok = false, r;
    r.glyphs[at] = bytes.substr(i, length);
    r.colours[at] = colour;
    ++r.column;
    i += length;
  }
  return r;
}

TEST(RenderScreen, FullDrawShowsEveryCellAndPlacesTheCursor) {
  ScreenBuffer screen;
  screen.SetColour(14, 1);
  // The 256 characters fill rows 1 to 3 and the first 16 cells of row 4 without scrolling, so byte
  // b lands at grid index b.
  for (int b = 0; b < 256; ++b) screen.Put(static_cast<uint8_t>(b));
  screen.SetCursor(12, 34);
  std::string out = RenderScreen(nullptr, ScreenImage::Of(screen));
  Replayed r = Replay(out);
  ASSERT_TRUE(r.ok);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(r.glyphs[b], Cp437Glyph(static_cast<uint8_t>(b))) << b;
    EXPECT_EQ(r.colours[b], "0;93;44") << b;
  }
  // The last cell was never written, so it must be drawn as a blank in the default colours, not in
  // those set for the text.
  EXPECT_EQ(r.glyphs[80 * 25 - 1], " ");
  EXPECT_EQ(r.colours[80 * 25 - 1], "0;37;40");
  EXPECT_EQ(r.row, 12);
  EXPECT_EQ(r.column, 34);
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[12;34H");
}

TEST(RenderScreen, ControlBytesInCellsAreNeverSentRaw) {
  ScreenBuffer screen;
  // Any 32 neighbouring columns take all values from 0 to 31, so each row holds every low control
  // code. DEL lies outside that range and is put in by hand.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      screen.At(row, column).ch = static_cast<uint8_t>((row * 80 + column) % 32);
  screen.At(1, 1).ch = 0x7f;
  std::string out = RenderScreen(nullptr, ScreenImage::Of(screen));
  // The only control byte is ESC, and each ESC starts a sequence of ours.
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    ASSERT_FALSE(b < 0x20 && b != 0x1b) << i;
    ASSERT_NE(b, 0x7f);
    if (b == 0x1b) {
      ASSERT_EQ(out[i + 1], '[');
    }
  }
  EXPECT_TRUE(Replay(out).ok);
  EXPECT_NE(out.find("☺"), std::string::npos);
  EXPECT_NE(out.find("←"), std::string::npos);
}

// The PC palette has blue as bit 1 and red as bit 4, ANSI the reverse. So 1 becomes 34 and 4
// becomes 31, while 2, 5 and 7 keep their digit.
TEST(RenderScreen, PcColoursBecomeAnsiColours) {
  EXPECT_EQ(ColourSgr(0, 0), "\x1b[0;30;40m");
  EXPECT_EQ(ColourSgr(1, 0), "\x1b[0;34;40m");   // blue
  EXPECT_EQ(ColourSgr(2, 0), "\x1b[0;32;40m");   // green
  EXPECT_EQ(ColourSgr(3, 0), "\x1b[0;36;40m");   // cyan
  EXPECT_EQ(ColourSgr(4, 0), "\x1b[0;31;40m");   // red
  EXPECT_EQ(ColourSgr(5, 0), "\x1b[0;35;40m");   // magenta
  EXPECT_EQ(ColourSgr(6, 0), "\x1b[0;33;40m");   // brown
  EXPECT_EQ(ColourSgr(7, 0), "\x1b[0;37;40m");   // light grey
  EXPECT_EQ(ColourSgr(8, 0), "\x1b[0;90;40m");   // dark grey
  EXPECT_EQ(ColourSgr(9, 0), "\x1b[0;94;40m");   // light blue
  EXPECT_EQ(ColourSgr(10, 0), "\x1b[0;92;40m");  // light green
  EXPECT_EQ(ColourSgr(11, 0), "\x1b[0;96;40m");  // light cyan
  EXPECT_EQ(ColourSgr(12, 0), "\x1b[0;91;40m");  // light red
  EXPECT_EQ(ColourSgr(13, 0), "\x1b[0;95;40m");  // light magenta
  EXPECT_EQ(ColourSgr(14, 0), "\x1b[0;93;40m");  // yellow
  EXPECT_EQ(ColourSgr(15, 0), "\x1b[0;97;40m");  // white
  EXPECT_EQ(ColourSgr(15, 4), "\x1b[0;97;41m");  // white on red
  EXPECT_EQ(ColourSgr(7, 1), "\x1b[0;37;44m");   // on blue
  EXPECT_EQ(ColourSgr(7, 6), "\x1b[0;37;43m");   // on brown
}

TEST(RenderScreen, NothingChangedDrawsNothing) {
  ScreenImage image = Blank();
  EXPECT_EQ(RenderScreen(&image, image), "");
}

TEST(RenderScreen, OnlyTheCursorMoved) {
  ScreenImage before = Blank();
  ScreenImage after = before;
  after.cursorRow = 5;
  after.cursorColumn = 7;
  EXPECT_EQ(RenderScreen(&before, after), "\x1b[5;7H");
}

// Neighbours in one colour share a move and a colour sequence. WriteAt leaves the cursor at home,
// hence the closing move to 1;1.
TEST(RenderScreen, OnlyChangedCellsAreRedrawn) {
  ScreenBuffer screen;
  screen.WriteAt(3, 10, "Hi", 12, 0);
  screen.WriteAt(25, 79, "\xdb\xdb", 15, 4);
  ScreenImage before = Blank();
  ScreenImage after = ScreenImage::Of(screen);
  EXPECT_EQ(RenderScreen(&before, after),
            "\x1b[3;10H\x1b[0;91;40mHi"
            "\x1b[25;79H\x1b[0;97;41m██"
            "\x1b[1;1H");
}

// A move does not disturb the colour, so 'd' on the next row needs a new position but no new
// sequence.
TEST(RenderScreen, ColourIsSentOnlyWhenItChanges) {
  ScreenImage before = Blank();
  ScreenImage after = before;
  after.At(1, 1) = Cell{'a', 2, 0};
  after.At(1, 2) = Cell{'b', 2, 0};
  after.At(1, 3) = Cell{'c', 3, 0};
  after.At(2, 1) = Cell{'d', 3, 0};
  EXPECT_EQ(RenderScreen(&before, after),
            "\x1b[1;1H\x1b[0;32;40mab\x1b[0;36;40mc\x1b[2;1Hd\x1b[1;1H");
}

TEST(RenderScreen, AColourChangeAloneRedrawsTheCell) {
  ScreenImage before = Blank();
  ScreenImage after = before;
  after.At(4, 4).bg = 1;
  EXPECT_EQ(RenderScreen(&before, after), "\x1b[4;4H\x1b[0;37;44m \x1b[1;1H");
}

// Once column 80 is drawn the tracked position is forgotten, so 'y' gets its own move although it
// is the next cell in reading order.
TEST(RenderScreen, TheLastColumnIsFollowedByAFreshPosition) {
  ScreenImage before = Blank();
  ScreenImage after = before;
  after.At(1, 80).ch = 'x';
  after.At(2, 1).ch = 'y';
  EXPECT_EQ(RenderScreen(&before, after), "\x1b[1;80H\x1b[0;37;40mx\x1b[2;1Hy\x1b[1;1H");
}

}  // namespace
}  // namespace wmbls
