/*
 * Checks keyboard input from UTF-8 to code page 437, the way back to glyphs, and both together
 * with telnet in LineCodec. The table feeds Utf8Input whole, split and broken sequences; the later
 * tests send bytes through both directions.
 */
#include "codec/utf8_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/cp437.h"
#include "codec/line_codec.h"

namespace wmbls {
namespace {

struct Utf8Case {
  const char* name;
  std::vector<std::string> reads;
  std::string bytes;  // code page 437
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8Keys : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Keys, BecomeCodePage437) {
  Utf8Input input;
  std::string out;
  // The same input object takes every piece, so a character begun in one read can be finished in
  // the next.
  for (const std::string& piece : GetParam().reads) out += input.Feed(piece);
  EXPECT_EQ(out, GetParam().bytes);
}

// The overlong pair c1 a1 decodes to 0x61, a plain 'a', but lies below 0x80, the least value for
// two bytes, and is dropped; the 'a' that remains is the one typed after it. The smiling face maps
// to byte 1, which is below 128 and so could pass for a control key. In the last case c3 breaks
// off the sequence begun by e2 and starts its own.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Keys,
    ::testing::Values(Utf8Case{"AsciiAndControlsPass", {"ab\r\x1b[A\x7f"}, "ab\r\x1b[A\x7f"},
                      Utf8Case{"TwoByteCharacter", {"\xc3\xa9"}, "\x82"},                  // é
                      Utf8Case{"ThreeByteCharacter", {"\xe2\x96\x88"}, "\xdb"},            // █
                      Utf8Case{"SplitAcrossReads", {"x\xe2", "\x95", "\x94y"}, "x\xc9y"},  // ╔
                      Utf8Case{"NoCodePage437FormIsDropped",
                               {"a\xe2\x82\xac"
                                "b"},
                               "ab"},  // €
                      Utf8Case{"FourByteCharacterIsDropped", {"\xf0\x9f\x98\x80!"}, "!"},
                      Utf8Case{"SymbolOfAControlCodeIsNotAControl", {"\xe2\x98\xba"}, ""},  // ☺
                      Utf8Case{"OverlongFormIsDropped",
                               {"\xc1\xa1"
                                "a"},
                               "a"},
                      Utf8Case{"StrayContinuationIsDropped",
                               {"\x80"
                                "a\xbf"},
                               "a"},
                      Utf8Case{"CutShortByAnAsciiByte",
                               {"\xe2\x96"
                                "q"},
                               "q"},
                      Utf8Case{"CutShortByANewStart", {"\xe2\xc3\xa9"}, "\x82"}),
    [](const ::testing::TestParamInfo<Utf8Case>& param) { return param.param.name; });

TEST(Utf8Output, EveryHighByteGoesAsItsGlyphAndLowBytesPass) {
  EXPECT_EQ(Cp437TextToUtf8("\x1b[1;33m\xdb\xdb Hi \xc9\xcd\xbb\r\n"), "\x1b[1;33m██ Hi ╔═╗\r\n");
  // Each byte from 128 to 255 must survive the trip to its glyph and back, so no two of them may
  // share one.
  for (int b = 128; b < 256; ++b) {
    std::string glyph = Cp437TextToUtf8(std::string(1, static_cast<char>(b)));
    Utf8Input back;
    EXPECT_EQ(back.Feed(glyph), std::string(1, static_cast<char>(b))) << b;
  }
}

TEST(LineCodec, TelnetAndUtf8Together) {
  LineCodec codec(true, true);
  // Out: glyphs first, then 255 doubled (a UTF-8 text never holds one).
  EXPECT_EQ(codec.Outgoing("\xdb"), "█");
  LineCodec plain(true, false);
  EXPECT_EQ(plain.Outgoing("\xff"), "\xff\xff");
  // In: the telnet commands out first, then the UTF-8 decoded, even when a
  // command falls inside a character.
  std::string replies;
  // The first read ends one byte short of the block glyph. The second holds WILL 24, answered DONT
  // 24, and then 88, which completes e2 96 88 and yields db.
  std::string in = codec.Incoming("\xe2\x96", replies);
  in += codec.Incoming("\xff\xfb\x18\x88z", replies);
  EXPECT_EQ(in, "\xdbz");
  EXPECT_EQ(replies, "\xff\xfe\x18");
}

}  // namespace
}  // namespace wmbls
