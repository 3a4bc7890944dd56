#include "gamedata/delivery_scan.h"

#include <gtest/gtest.h>

#include "testing/gamedata/host_files.h"

namespace wmbls {
namespace {

const std::string kCarl = DeliveryText("3", "Carl", "2", "1", "brick");
const std::string kAlice = DeliveryText("2", "Alice", "1", "2", "rose");
const std::string kDan = DeliveryText("4", "Dan", "3", "G", "invitation");

struct ScanCase {
  const char* name;
  std::string text;
  std::vector<std::string> senders;  // of the records read, in order
  std::vector<std::string> damage;
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, ReadsTheRecordsThatCanBeRead) {
  const ScanCase& c = GetParam();
  DeliveryScan scan = ScanDeliveries(c.text);
  std::vector<std::string> senders;
  for (const Delivery& d : scan.deliveries) senders.push_back(d.senderName);
  EXPECT_EQ(senders, c.senders);
  EXPECT_EQ(scan.damage, c.damage);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScanTest,
    ::testing::Values(
        ScanCase{"WholeRecords", kCarl + kAlice + kDan, {"Carl", "Alice", "Dan"}, {}},
        ScanCase{"Empty", "", {}, {}},
        // A bad but whole record is skipped without a note.
        ScanCase{"BadWholeRecord",
                 DeliveryText("0", "Nobody", "2", "1", "zero") + kAlice,
                 {"Alice"},
                 {}},
        ScanCase{
            "TwoBadRecordsAtTheEnd",
            kCarl + DeliveryText("0", "N", "2", "1", "m") + DeliveryText("3", "N", "9", "1", "m"),
            {"Carl"},
            {}},
        // A record torn after its second line, the next one glued to it.
        ScanCase{"TornRecordInTheMiddle",
                 kCarl + "2\r\nAli" + kAlice + kDan,
                 {"Carl", "Alice", "Dan"},
                 {"lines 6 to 7 dropped"}},
        // Torn after its first line: the record it was glued to is kept.
        ScanCase{"TornAfterTheSenderLine",
                 kCarl + "2\r\n" + kDan + kAlice,
                 {"Carl", "Dan", "Alice"},
                 {"lines 6 to 6 dropped"}},
        // Torn inside the message: the sender line glued to it is found.
        ScanCase{"TornInsideTheMessage",
                 kCarl + "2\r\nAlice\r\n1\r\n2\r\nGlitch hands" + kDan,
                 {"Carl", "Dan"},
                 {"lines 6 to 10 dropped"}},
        ScanCase{"TornRecordFirst", "3\r\nCa" + kAlice, {"Alice"}, {"lines 1 to 2 dropped"}},
        ScanCase{"CutShortAtTheEnd",
                 kCarl + "2\r\nAlice\r\n1\r\n2\r\n",
                 {"Carl"},
                 {"lines 6 to 9 dropped"}},
        ScanCase{"NothingReadable", "garbage\r\nmore\r\n", {}, {"lines 1 to 2 dropped"}}),
    [](const ::testing::TestParamInfo<ScanCase>& param) { return std::string(param.param.name); });

TEST(ScanDeliveries, ReadsEveryFieldOfARecord) {
  DeliveryScan scan = ScanDeliveries(kAlice + kDan);
  ASSERT_EQ(scan.deliveries.size(), 2u);
  const Delivery& rose = scan.deliveries[0];
  EXPECT_EQ(rose.sender, 2);
  EXPECT_EQ(rose.kind, DeliveryKind::kRomanticGift);
  EXPECT_EQ(rose.item, 2);
  EXPECT_EQ(rose.message, "rose");
  EXPECT_EQ(scan.deliveries[1].kind, DeliveryKind::kInvitation);
  EXPECT_EQ(scan.deliveries[1].item, 0);
}

}  // namespace
}  // namespace wmbls
