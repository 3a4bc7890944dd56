#include "codec/key_decoder.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

using Keys = std::vector<std::string>;

std::string C(int code) { return std::string(1, static_cast<char>(code)); }

TEST(KeyDecoder, PrintableAndControlKeysAreTheirCodes) {
  EXPECT_EQ(DecodeKeys("aZ9 ~"), (Keys{"a", "Z", "9", " ", "~"}));
  EXPECT_EQ(DecodeKeys("\x14"), Keys{C(20)});  // Ctrl-T
  EXPECT_EQ(DecodeKeys("\r"), Keys{C(13)});
  EXPECT_EQ(DecodeKeys("\t"), Keys{C(9)});
  EXPECT_EQ(DecodeKeys("\x03"), Keys{C(3)});  // Ctrl-C is a key, not a signal
  EXPECT_EQ(DecodeKeys("\x08"), Keys{C(8)});
}

TEST(KeyDecoder, DeleteBecomesBackspace) { EXPECT_EQ(DecodeKeys("\x7f"), Keys{C(8)}); }

TEST(KeyDecoder, CtrlAtIsTheExtendedKeyThree) {
  EXPECT_EQ(DecodeKeys(std::string(1, '\0')), Keys{ScanKey(3)});
}

TEST(KeyDecoder, LoneEscapeAfterAPause) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed(0x1b), std::nullopt);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Pause(), C(27));
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Feed('x'), "x");
}

TEST(KeyDecoder, EscapeEscape) {
  EXPECT_EQ(DecodeKeys("\x1b\x1b"), (Keys{C(27), C(27)}));
  EXPECT_EQ(DecodeKeys("\x1b\x1b[A"), (Keys{C(27), ScanKey(72)}));
}

struct Sequence {
  const char* bytes;
  int scanCode;
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
  *out << "ESC" << (sequence.bytes + 1) << " -> " << sequence.scanCode;
}

class KeyDecoderSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeyDecoderSequences, DecodesToTheScanCode) {
  EXPECT_EQ(DecodeKeys(GetParam().bytes), Keys{ScanKey(GetParam().scanCode)})
      << GetParam().bytes + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Xterm, KeyDecoderSequences,
    ::testing::Values(
        // Cursor keys, normal and application mode, and with modifiers.
        Sequence{"\x1b[A", 72}, Sequence{"\x1b[B", 80}, Sequence{"\x1b[C", 77},
        Sequence{"\x1b[D", 75}, Sequence{"\x1bOA", 72}, Sequence{"\x1bOB", 80},
        Sequence{"\x1bOC", 77}, Sequence{"\x1bOD", 75}, Sequence{"\x1b[1;5A", 72},
        Sequence{"\x1b[1;2D", 75},
        // Home and End in their many forms.
        Sequence{"\x1b[H", 71}, Sequence{"\x1b[F", 79}, Sequence{"\x1bOH", 71},
        Sequence{"\x1bOF", 79}, Sequence{"\x1b[1~", 71}, Sequence{"\x1b[4~", 79},
        Sequence{"\x1b[7~", 71}, Sequence{"\x1b[8~", 79},
        // The editing block.
        Sequence{"\x1b[2~", 82}, Sequence{"\x1b[3~", 83}, Sequence{"\x1b[5~", 73},
        Sequence{"\x1b[6~", 81}, Sequence{"\x1b[5;5~", 73},
        // F1 to F10: VT220, xterm, rxvt and the Linux console.
        Sequence{"\x1bOP", 59}, Sequence{"\x1bOQ", 60}, Sequence{"\x1bOR", 61},
        Sequence{"\x1bOS", 62}, Sequence{"\x1b[11~", 59}, Sequence{"\x1b[12~", 60},
        Sequence{"\x1b[13~", 61}, Sequence{"\x1b[14~", 62}, Sequence{"\x1b[15~", 63},
        Sequence{"\x1b[17~", 64}, Sequence{"\x1b[18~", 65}, Sequence{"\x1b[19~", 66},
        Sequence{"\x1b[20~", 67}, Sequence{"\x1b[21~", 68}, Sequence{"\x1b[[A", 59},
        Sequence{"\x1b[[B", 60}, Sequence{"\x1b[[E", 63}, Sequence{"\x1b[1;2P", 59},
        Sequence{"\x1bO2Q", 60},
        // Shift-Tab.
        Sequence{"\x1b[Z", 15}),
    [](const ::testing::TestParamInfo<Sequence>& sequence) {
      return "Scan" + std::to_string(sequence.param.scanCode) + "_" +
             std::to_string(sequence.index);
    });

TEST(KeyDecoder, UnknownSequencesAreDropped) {
  EXPECT_EQ(DecodeKeys("\x1b[99~"), Keys{});
  EXPECT_EQ(DecodeKeys("\x1b[23~"), Keys{});    // F11
  EXPECT_EQ(DecodeKeys("\x1b[200~"), Keys{});   // bracketed paste start
  EXPECT_EQ(DecodeKeys("\x1b[?1;2c"), Keys{});  // a device attributes answer
  EXPECT_EQ(DecodeKeys("\x1b[2A"), Keys{});
  EXPECT_EQ(DecodeKeys("\x1b[E"), Keys{});  // keypad 5
  EXPECT_EQ(DecodeKeys("\x1bOx"), Keys{});
  EXPECT_EQ(DecodeKeys("\x1bx"), Keys{});   // Alt-x
  EXPECT_EQ(DecodeKeys("\x1b[1"), Keys{});  // cut short by the pause
  EXPECT_EQ(DecodeKeys("\x1b[ q"), Keys{});
}

TEST(KeyDecoder, KeysAroundADroppedSequenceSurvive) {
  EXPECT_EQ(DecodeKeys("a\x1b[99~b\x1b[Ac"), (Keys{"a", "b", ScanKey(72), "c"}));
}

TEST(KeyDecoder, ABrokenSequenceLetsItsControlByteThrough) {
  EXPECT_EQ(DecodeKeys("\x1b[1\r"), Keys{C(13)});
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  EXPECT_EQ(DecodeKeys("\xc3\xa9"), Keys{C(130)});  // é
  EXPECT_EQ(DecodeKeys("\xc3\x84"
                       "x"),
            (Keys{C(142), "x"}));                       // Ä
  EXPECT_EQ(DecodeKeys("\xe2\x96\x88"), Keys{C(219)});  // █
  EXPECT_EQ(DecodeKeys("\xc2\xab"), Keys{C(174)});      // «
  EXPECT_EQ(DecodeKeys("\xe2\x82\xac"), Keys{});        // € has no CP437 byte
  EXPECT_EQ(DecodeKeys("\xf0\x9f\x98\x80"), Keys{});    // an emoji
  EXPECT_EQ(DecodeKeys("\xff"), Keys{});
  EXPECT_EQ(DecodeKeys("\xc3z"), Keys{"z"});
}

}  // namespace
}  // namespace wmbls
