#include "watch/monitor_protocol.h"

#include <gtest/gtest.h>

#include "testing/platform/case_names.h"

namespace wmbls {
namespace {

ScreenImage Blank() { return ScreenImage::Of(ScreenBuffer()); }

// Everything the reader makes of `bytes`, fed in pieces of `piece` bytes.
std::vector<MonitorMessage> ReadAll(const std::string& bytes, size_t piece,
                                    MonitorStreamReader& reader) {
  std::vector<MonitorMessage> messages;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(std::string_view(bytes).substr(at, piece));
    while (std::optional<MonitorMessage> message = reader.Next()) messages.push_back(*message);
  }
  return messages;
}

TEST(MonitorProtocol, GreetingIsMagicAndVersion) {
  EXPECT_EQ(EncodeGreeting(), std::string("WMON\x02", 5));
}

TEST(MonitorProtocol, ScreenRoundTripsEveryCellAndTheCursor) {
  ScreenImage image = Blank();
  for (size_t i = 0; i < image.cells.size(); ++i)
    image.cells[i] = Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>(i % 16),
                          static_cast<uint8_t>(i % 8)};
  image.cursorRow = 25;
  image.cursorColumn = 80;
  std::string bytes = EncodeScreen(image);
  ASSERT_EQ(bytes.size(), 3u + 2 + 2000 * 3);
  EXPECT_EQ(bytes[0], 'S');
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]) * 256 + static_cast<uint8_t>(bytes[2]), 6002);
  ScreenImage decoded = Blank();
  ASSERT_TRUE(ApplyScreen(std::string_view(bytes).substr(3), decoded));
  EXPECT_EQ(decoded.cells, image.cells);
  EXPECT_EQ(decoded.cursorRow, 25);
  EXPECT_EQ(decoded.cursorColumn, 80);
}

struct ChangeCase {
  std::string name;
  std::vector<std::pair<int, int>> changed;  // row, column
  size_t runs;
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class MonitorChanges : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(MonitorChanges, CarryOnlyTheChangedCellsAndApplyToTheSameScreen) {
  ScreenImage shown = Blank();
  ScreenImage wanted = shown;
  for (auto [row, column] : GetParam().changed) wanted.At(row, column) = Cell{'#', 12, 4};
  wanted.cursorRow = 3;
  wanted.cursorColumn = 7;
  std::string bytes = EncodeChanges(shown, wanted);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], 'C');
  std::string_view payload = std::string_view(bytes).substr(3);
  // Two bytes of cursor, three of header per run, three per cell sent; a
  // gap of one unchanged cell inside a run costs less than a new run.
  size_t cellsSent = (payload.size() - 2 - 3 * GetParam().runs) / 3;
  EXPECT_EQ(payload.size(), 2 + 3 * GetParam().runs + 3 * cellsSent);
  EXPECT_LE(cellsSent, GetParam().changed.size() + GetParam().runs);
  ScreenImage applied = shown;
  ASSERT_TRUE(ApplyChanges(payload, applied));
  EXPECT_EQ(applied.cells, wanted.cells);
  EXPECT_EQ(applied.cursorRow, 3);
  EXPECT_EQ(applied.cursorColumn, 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorChanges,
                         ::testing::Values(ChangeCase{"OneCell", {{1, 1}}, 1},
                                           ChangeCase{"LastCellOfTheScreen", {{25, 80}}, 1},
                                           ChangeCase{"ARowEnd", {{24, 79}, {24, 80}}, 1},
                                           ChangeCase{"OneGapJoined", {{5, 10}, {5, 12}}, 1},
                                           ChangeCase{"TwoGapsApart", {{5, 10}, {5, 13}}, 2},
                                           ChangeCase{"TwoRows", {{2, 80}, {3, 1}}, 2}),
                         [](const ::testing::TestParamInfo<ChangeCase>& one) {
                           return one.param.name;
                         });

TEST(MonitorProtocol, NoChangeGivesNothingButACursorMoveIsAChange) {
  ScreenImage shown = Blank();
  EXPECT_EQ(EncodeChanges(shown, shown), "");
  ScreenImage moved = shown;
  moved.cursorColumn = 2;
  std::string bytes = EncodeChanges(shown, moved);
  EXPECT_EQ(bytes, std::string("C\x00\x02\x01\x02", 5));
}

TEST(MonitorProtocol, MalformedChangesLeaveTheImageAlone) {
  ScreenImage image = Blank();
  ScreenImage before = image;
  const std::string bad[] = {
      std::string("\x01", 1),                         // no cursor column
      std::string("\x00\x01", 2),                     // cursor row 0
      std::string("\x01\x01\x1a\x01\x01", 5),         // run on row 26
      std::string("\x01\x01\x01\x50\x02xyzxyz", 11),  // run past column 80
      std::string("\x01\x01\x01\x01\x02xyz", 8),      // run shorter than its count
      std::string("\x01\x01\x01\x01\x00", 5),         // empty run
  };
  for (const std::string& payload : bad) {
    EXPECT_FALSE(ApplyChanges(payload, image)) << ::testing::PrintToString(payload);
    EXPECT_EQ(image.cells, before.cells);
  }
  EXPECT_FALSE(ApplyScreen("short", image));
}

TEST(MonitorProtocol, StatusRoundTripsWithNegativeTimesAndLongNames) {
  VisitStatus status;
  status.node = 17;
  status.bbsUserName = "Tess Whitfield";
  status.gameName = std::string(300, 'x');  // cut to 255
  status.place = "counter";
  status.minutesLeft = -3;
  status.secondsLeft = 59;
  status.idleSeconds = 100000;
  status.hostDirectory = "/srv/bbs/" + std::string(300, 'q');  // longer than a name may be
  std::string bytes = EncodeStatus(status);
  EXPECT_EQ(bytes[0], 'T');
  std::optional<VisitStatus> decoded = DecodeStatus(std::string_view(bytes).substr(3));
  ASSERT_TRUE(decoded);
  VisitStatus expected = status;
  expected.gameName = std::string(255, 'x');
  EXPECT_EQ(*decoded, expected);
  EXPECT_FALSE(DecodeStatus(std::string_view(bytes).substr(3, bytes.size() - 4)));
}

class MonitorStream : public ::testing::TestWithParam<size_t> {};

TEST_P(MonitorStream, MessagesComeOutWholeHoweverTheBytesArrive) {
  VisitStatus status;
  status.node = 2;
  status.place = "chat";
  std::string bytes = EncodeGreeting() + EncodeStatus(status) + EncodeScreen(Blank()) +
                      EncodeBye("the visit has ended");
  MonitorStreamReader reader;
  std::vector<MonitorMessage> messages = ReadAll(bytes, GetParam(), reader);
  EXPECT_EQ(reader.GetState(), MonitorStreamReader::State::kReady);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].type, MonitorMessageType::kStatus);
  EXPECT_EQ(DecodeStatus(messages[0].payload)->place, "chat");
  EXPECT_EQ(messages[1].type, MonitorMessageType::kScreen);
  EXPECT_EQ(messages[2].type, MonitorMessageType::kBye);
  EXPECT_EQ(messages[2].payload, "the visit has ended");
}

INSTANTIATE_TEST_SUITE_P(Pieces, MonitorStream, ::testing::Values(1, 2, 5, 4096, 100000),
                         [](const ::testing::TestParamInfo<size_t>& one) {
                           return "By" + std::to_string(one.param);
                         });

TEST(MonitorProtocol, AnotherVersionIsToldApartFromGarbage) {
  MonitorStreamReader other;
  other.Feed(EncodeGreeting(1) + EncodeBye("x"));  // a visit of the version before
  EXPECT_FALSE(other.Next());
  EXPECT_EQ(other.GetState(), MonitorStreamReader::State::kOtherVersion);
  EXPECT_EQ(other.PeerVersion(), 1);

  MonitorStreamReader garbage;
  garbage.Feed("SSH-2.0-OpenSSH");
  EXPECT_FALSE(garbage.Next());
  EXPECT_EQ(garbage.GetState(), MonitorStreamReader::State::kNotAMonitorSocket);

  MonitorStreamReader early;
  early.Feed("WM");  // the start of a greeting: wait for more
  EXPECT_FALSE(early.Next());
  EXPECT_EQ(early.GetState(), MonitorStreamReader::State::kGreeting);
}

TEST(MonitorProtocol, KeysAreBytesWithExtendedKeysAfterAZero) {
  MonitorKeyReader keys;
  std::vector<std::string> got;
  for (char byte : std::string("a\x00\x48\x14\r", 5))
    if (std::optional<std::string> key = keys.Feed(static_cast<uint8_t>(byte))) got.push_back(*key);
  EXPECT_EQ(got, (std::vector<std::string>{"a", std::string("\x00\x48", 2), "\x14", "\r"}));
}

}  // namespace
}  // namespace wmbls
