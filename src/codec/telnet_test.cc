/*
 * Feeds TelnetDecoder byte streams cut at chosen places and checks both results: the data left
 * over and the answers owed to the other side. The table cases run after Opening, when the
 * server's own requests are pending; a separate test covers a client that speaks first. Escape,
 * the outgoing direction, is checked on its own.
 */
#include "codec/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wmbls {
namespace {

using namespace telnet;

// Building the string from a list of characters keeps the option byte 0 of kBinary, at which a C
// string literal would end.
std::string Cmd(uint8_t verb, uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
const std::string kIacIac = "\xff\xff";
const std::string kSubStart = "\xff\xfa";
const std::string kSubEnd = "\xff\xf0";

struct DecodeCase {
  const char* name;
  std::vector<std::string> reads;  // what arrives, read by read
  std::string data;                // what the game sees
  std::string replies;             // what the module answers
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class TelnetDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TelnetDecode, DataAndAnswers) {
  TelnetDecoder decoder;
  // The returned bytes are not needed, but the call marks the options as asked. Without it the
  // agreements in the table would count as new requests and be answered.
  decoder.Opening();  // the module has asked for its options first
  std::string data, replies;
  // One decoder takes all the pieces, so a command cut in two must be resumed from the state kept
  // between calls.
  for (const std::string& piece : GetParam().reads) data += decoder.Feed(piece, replies);
  EXPECT_EQ(data, GetParam().data);
  EXPECT_EQ(replies, GetParam().replies);
}

// Strings holding a zero byte are given an explicit length, or they would end there. Literals are
// split after a hex escape such as "\xff" when a letter like b follows, since the escape would
// otherwise take it as a further digit. In the switching-off case DO ECHO confirms the pending
// request silently, the first DONT finds the option on and gets WONT, and the second finds it off
// and gets nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, TelnetDecode,
    ::testing::Values(
        DecodeCase{"PlainBytesPass", {"abc\r\n"}, "abc\r\n", ""},
        DecodeCase{
            "CrNulPassesThroughAsData", {std::string("A\r\0B", 4)}, std::string("A\r\0B", 4), ""},
        DecodeCase{"IacIacIsTheByte255",
                   {"a" + kIacIac + "b"},
                   "a\xff"
                   "b",
                   ""},
        DecodeCase{"IacIacSplitBetweenReads",
                   {"a\xff",
                    "\xff"
                    "b"},
                   "a\xff"
                   "b",
                   ""},
        DecodeCase{"AgreementsToTheModulesRequestsAreNotAnswered",
                   {Cmd(kDo, kEcho) + Cmd(kDo, kSuppressGoAhead) + Cmd(kWill, kSuppressGoAhead) +
                    Cmd(kDo, kBinary) + Cmd(kWill, kBinary)},
                   "",
                   ""},
        DecodeCase{"NegotiationInTheMiddleOfAGroup",
                   {"Ali" + Cmd(kWill, 24) + "ce\r"},
                   "Alice\r",
                   Cmd(kDont, 24)},
        DecodeCase{"CommandSplitAfterIac",
                   {"x\xff", std::string(1, static_cast<char>(kDo)), "\x1fy"},
                   "xy",
                   Cmd(kWont, 31)},
        DecodeCase{"UnsupportedOptionsAreRefused",
                   {Cmd(kDo, 24) + Cmd(kWill, 31) + Cmd(kDo, 39)},
                   "",
                   Cmd(kWont, 24) + Cmd(kDont, 31) + Cmd(kWont, 39)},
        DecodeCase{
            "RefusalsOfUnsupportedOptionsGetNoAnswer", {Cmd(kWont, 24) + Cmd(kDont, 31)}, "", ""},
        DecodeCase{"ClientOfferingToEchoIsRefused", {Cmd(kWill, kEcho)}, "", Cmd(kDont, kEcho)},
        DecodeCase{"SwitchingOffAnAgreedOptionIsAcknowledgedOnce",
                   {Cmd(kDo, kEcho) + Cmd(kDont, kEcho) + Cmd(kDont, kEcho)},
                   "",
                   Cmd(kWont, kEcho)},
        DecodeCase{"SubnegotiationSplitAcrossReads",
                   {"a" + kSubStart + "\x18", std::string("\0xte", 4), "rm\xff",
                    "\xf0"
                    "b"},
                   "ab",
                   ""},
        DecodeCase{"IacIacInsideASubnegotiationDoesNotEndIt",
                   {kSubStart + "\x18" + kIacIac + "x" + kSubEnd + "z"},
                   "z",
                   ""},
        DecodeCase{"OtherCommandsAreDropped",
                   {"a\xff\xf1"
                    "b\xff\xf9"
                    "c"},
                   "abc",
                   ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return param.param.name; });

TEST(Telnet, OpeningAsksForCharacterModeWithServerEchoAndBinary) {
  TelnetDecoder decoder;
  EXPECT_EQ(decoder.Opening(), Cmd(kWill, kEcho) + Cmd(kWill, kSuppressGoAhead) +
                                   Cmd(kDo, kSuppressGoAhead) + Cmd(kWill, kBinary) +
                                   Cmd(kDo, kBinary));
  std::string replies;
  // DO confirms the pending ECHO and turns it on; DONT refuses the pending BINARY and turns it
  // off. Both settle a request of the server's own, so neither is answered.
  decoder.Feed(Cmd(kDo, kEcho) + Cmd(kDont, kBinary), replies);
  EXPECT_TRUE(decoder.LocalOn(kEcho));
  EXPECT_FALSE(decoder.LocalOn(kBinary));
  EXPECT_EQ(replies, "");
}

// Without Opening the option starts off, so the first DO counts as a request: it is turned on and
// answered WILL. The second finds it already on and stays silent, which keeps two ends from
// answering each other for ever.
TEST(Telnet, RequestsBeforeTheOpeningAreAnsweredOnce) {
  TelnetDecoder decoder;  // a client that speaks first
  std::string replies;
  decoder.Feed(Cmd(kDo, kSuppressGoAhead) + Cmd(kDo, kSuppressGoAhead), replies);
  EXPECT_EQ(replies, Cmd(kWill, kSuppressGoAhead));
}

TEST(Telnet, EscapeDoublesEvery255) {
  EXPECT_EQ(TelnetDecoder::Escape("a\xff\xff"
                                  "b"),
            "a\xff\xff\xff\xff"
            "b");
  // Other high bytes and escape sequences pass unchanged, since 255 is the one value telnet gives
  // a meaning of its own in the data.
  EXPECT_EQ(TelnetDecoder::Escape("\x1b[0m\xdb"), "\x1b[0m\xdb");
}

}  // namespace
}  // namespace wmbls
