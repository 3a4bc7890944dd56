// The index answers every search as the scan of the file does: the same
// record, the same record number, the same values left after a miss.
#include "gamedata/player_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "gamedata/player_file.h"
#include "testing/gamedata/host_files.h"

namespace wmbls {
namespace {

// A record whose money tells which one it is.
std::string Record(const std::string& name, const std::string& money = "1") {
  return PlayerRecordBytes(MakePlayer(name, "M", 1, money, money + "0"));
}

// A record whose first byte is `first`, followed by `rest` as its name.
std::string RecordStartingWith(char first, const std::string& rest) {
  std::string bytes = Record("x" + rest, "9");
  bytes[0] = first;
  return bytes;
}

std::vector<std::string> Members(const PlayerRecord& r) {
  return {r.name,          r.moneyOnHand,    r.moneyStashed, r.sex,          r.extra33,
          r.statusFlags,   r.weapon,         r.defense,      r.hitPoints,    r.experience,
          r.level,         r.extra77,        r.closetFights, r.playerFights, r.extra90,
          r.doorGuardName, r.doorGuardValue, r.moduleArea};
}

struct IndexCase {
  std::string label;
  std::vector<std::string> records;  // the file's bytes, piece by piece
  std::vector<std::string> wanted;
};

void PrintTo(const IndexCase& c, std::ostream* out) { *out << c.label; }

class PlayerIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(PlayerIndexTest, FindsWhatTheScanFinds) {
  std::string data;
  for (const std::string& piece : GetParam().records) data += piece;
  PlayerIndex index(data);
  for (const std::string& name : GetParam().wanted) {
    std::optional<FoundPlayer> scanned = FindPlayerIn(data, name);
    std::optional<FoundPlayer> indexed = index.Find(name);
    ASSERT_EQ(indexed.has_value(), scanned.has_value()) << "'" << name << "'";
    // Found gives the bytes of the same record exactly when there is one.
    std::string_view record = index.Found(name);
    EXPECT_EQ(record.empty(), !scanned) << "'" << name << "'";
    if (!scanned) continue;
    EXPECT_EQ(Members(indexed->record), Members(scanned->record)) << name;
    EXPECT_EQ(indexed->recordNumber, scanned->recordNumber) << name;
    EXPECT_EQ(record, std::string_view(data).substr((scanned->recordNumber - 1) * 240, 240))
        << name;
  }
}

// Many players, some names more than once, some in another letter case, so
// that the table fills and its probes run long.
std::vector<std::string> Crowd() {
  std::vector<std::string> records;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "P" + std::to_string(i % 1700);
    if (i % 7 == 0) {
      name += "x";
      name = FoldUpper(name);
    }
    records.push_back(Record(name, std::to_string(i)));
  }
  return records;
}

std::vector<std::string> CrowdNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 1800; ++i) {
    names.push_back("P" + std::to_string(i));
    names.push_back("p" + std::to_string(i) + "X");
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerIndexTest,
    ::testing::Values(
        IndexCase{"TwoRecordsOfOneName",
                  {Record("Bob", "1"), Record("Ann", "2"), Record("Bob", "3")},
                  {"Bob", "bob", "Ann"}},
        IndexCase{"TwoNamesEqualButForLetterCase",
                  {Record("ALICE", "1"), Record("alice", "2")},
                  {"Alice", "alice", "ALICE"}},
        IndexCase{"BlanksAreSignificant",
                  {Record("Bobby"), Record("Bo bby")},
                  {"Bobby ", " Bobby", "Bo bby", "Bobby", "Bo"}},
        IndexCase{"ColourCodesAreCharacters",
                  {Record("`4Carl"), Record("Carl")},
                  {"`4carl", "carl", "`4"}},
        IndexCase{"ANulEndsTheSearch",
                  {Record("Ann", "1"), RecordStartingWith('\0', "Nul"), Record("Cid", "3"),
                   Record("Ann", "4")},
                  {"Ann", "Cid", std::string(1, '\0') + "Nul", "Nobody"}},
        IndexCase{"AnEndMarkerIsNeverFound",
                  {Record("Ann"), RecordStartingWith('\x90', "ric"), Record("\x90ric")},
                  {"\x90ric", "\x90RIC", "Ann", "Nobody"}},
        IndexCase{"FirstByte128IsNoEndMarker129Is",
                  {RecordStartingWith('\x80', "lf"), Record("Zed"),
                   RecordStartingWith('\x81', "ce"), Record("Yul")},
                  {"\x80lf", "Zed",
                   "\x81"
                   "ce",
                   "Yul"}},
        IndexCase{"ABlankNameLeavesTheNameEmpty", {Record(""), Record("Ann")}, {"", "Ann", " "}},
        IndexCase{"APieceShorterThanARecordIsNone",
                  {Record("Ann"), Record("Tail").substr(0, 100)},
                  {"Ann", "Tail"}},
        IndexCase{"AnEmptyFile", {}, {"Ann", ""}},
        IndexCase{"NamesCutToFifteen",
                  {Record("Bartholomew Jones")},
                  {"Bartholomew Jones", "Bartholomew Jon", "bartholomew jon"}},
        IndexCase{"ACrowd", Crowd(), CrowdNames()}),
    [](const ::testing::TestParamInfo<IndexCase>& param) { return param.param.label; });

// The rule the listing leans on, stated plainly: of two equal names the
// first record is found, with its own values and number.
TEST(PlayerIndex, OfTwoEqualNamesTheFirstIsFound) {
  PlayerIndex index(Record("Ann", "11") + Record("Bob", "22") + Record("ann", "33"));
  std::optional<FoundPlayer> found = index.Find("ANN");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->record.name, "Ann");
  EXPECT_EQ(found->record.moneyOnHand, "11");
  EXPECT_EQ(found->recordNumber, 1);
  EXPECT_EQ(ParsePlayerRecord(index.Found("ann")).moneyOnHand, "11");
}

}  // namespace
}  // namespace wmbls
