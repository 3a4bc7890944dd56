/*
 * Checks how the host's item file becomes lookup tables, how single-character markers in a
 * player's module area are repaired and read, and how deliveries are written to disk. Each test
 * works on a fixture that joins a set of host files to a caller's state. Tests that need the
 * tables write a changed item file if they want one, then load it themselves, because the fixture
 * only sets the paths. Marker tests work on the caller's module area in memory, while the delivery
 * test reads back the exact bytes of the file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "gamedata/deliveries.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "platform/disk.h"
#include "testing/gamedata/caller_rig.h"

namespace wmbls {
namespace {

class ShopData : public ::testing::Test {
 protected:
  // The rig is built from the host files, so `host` must stay declared before `run`: members are
  // constructed in the order of their declaration, whatever this list says.
  ShopData() : run(host) {
    visit().paths.hostDataDirectory = host.dataDir;
    visit().paths.moduleDirectory = host.moduleDir;
  }
  CallerParts& visit() { return run.visit; }
  void WriteStuff(const std::string& contents) { host.Write(host.dataDir + "STUFF.DAT", contents); }
  // The fixture's item tables with one piece of text replaced.
  static std::string StuffWith(const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, so `from` needs enough text to be unique to the
    // intended place, as "100,200,300," is for the prices.
    std::string stuff = HostFixture::StuffDat();
    size_t at = stuff.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not stop the test, and replace() at npos would throw, so text that is not
    // found leaves the tables unchanged.
    return at == std::string::npos ? stuff : stuff.replace(at, from.size(), to);
  }

  HostFixture host;
  CallerRig run;
};

TEST_F(ShopData, EveryGroupGoesToItsTable) {
  visit().stuff = LoadStuffTables(visit().files);
  const StuffTables& t = visit().stuff;
  for (size_t i = 0; i <= 12; ++i) {
    std::string n = std::to_string(i);
    EXPECT_EQ(t.defenseNames[i], "Defence" + n);
    EXPECT_EQ(t.defenseNotes[i], "DefNote" + n);
    EXPECT_EQ(t.weaponNames[i], "Weapon" + n);
    EXPECT_EQ(t.weaponNotes[i], "WeapNote" + n);
  }
  // The number tables are indexed by the level itself, so entry 1 is the first one checked, while
  // the names and notes above start at 0.
  for (int level = 1; level <= 12; ++level) {
    EXPECT_EQ(t.maxHitPointsByLevel[level], 10 + 10 * level) << level;
    EXPECT_EQ(t.priceByLevel[level], 100 * level) << level;
    EXPECT_EQ(t.experienceByLevel[level], 50 * level) << level;
  }
}

TEST_F(ShopData, AQuotedItemHoldsItsCommaAndLinesAfterTheTablesAreIgnored) {
  // The blanks before the opening quote are dropped and the comma inside the quotes does not
  // split, so Defence4 keeps its index 4.
  WriteStuff(StuffWith("Defence3,", "  \"Plate, heavy\",") + "extra,lines\r\n\"after\", 14\r\n");
  visit().stuff = LoadStuffTables(visit().files);
  const StuffTables& t = visit().stuff;
  EXPECT_EQ(t.defenseNames[3], "Plate, heavy");
  EXPECT_EQ(t.defenseNames[4], "Defence4");
  EXPECT_EQ(t.weaponNotes[12], "WeapNote12");
  EXPECT_EQ(t.priceByLevel[1], 100);
  EXPECT_EQ(t.experienceByLevel[12], 600);
}

TEST_F(ShopData, AnUnquotedCommaShiftsEveryLaterItem) {
  // One item becomes two, and items are dealt out by count alone, so the surplus crosses every
  // table boundary: Defence12 lands in defenseNotes[0], and level 12 gets level 11's experience,
  // 50 * 11 = 550.
  WriteStuff(StuffWith("Defence3,", "Plate, heavy,"));
  visit().stuff = LoadStuffTables(visit().files);
  const StuffTables& t = visit().stuff;
  EXPECT_EQ(t.defenseNames[3], "Plate");
  EXPECT_EQ(t.defenseNames[4], "heavy");
  EXPECT_EQ(t.defenseNames[12], "Defence11");
  EXPECT_EQ(t.defenseNotes[0], "Defence12");
  EXPECT_EQ(t.weaponNotes[12], "WeapNote11");
  EXPECT_EQ(t.maxHitPointsByLevel[1], 12);  // the last of group 5
  EXPECT_EQ(t.priceByLevel[1], 15);         // the last of group 9
  EXPECT_EQ(t.experienceByLevel[1], 1200);  // the last of group 10
  EXPECT_EQ(t.experienceByLevel[12], 550);
}

TEST_F(ShopData, AShortFileIsTheModulesError) {
  std::string stuff = HostFixture::StuffDat();
  // Cuts the last item together with the comma before it, so the file is one item short even
  // though every table checked above could be filled.
  std::string withoutLast = stuff.substr(0, stuff.rfind(",Rank11"));
  for (const std::string& contents :
       {std::string(), std::string("\r\n\r\n"), stuff.substr(0, stuff.find("\r\n")), withoutLast}) {
    WriteStuff(contents);
    EXPECT_THROW(visit().stuff = LoadStuffTables(visit().files), ModuleError) << contents.size();
  }
  // A missing file is told apart from one that is too short: it raises FileError.
  std::filesystem::remove(host.dataDir + "STUFF.DAT");
  EXPECT_THROW(visit().stuff = LoadStuffTables(visit().files), FileError);
}

TEST_F(ShopData, NumbersAreReadByTheirLeadingDigits) {
  // "abc" has no leading digits and gives 0, "2x00" stops at the x and gives 2, and the blanks
  // around 300 do no harm. The number of items is unchanged, so level 4 still reads 400.
  WriteStuff(StuffWith("100,200,300,", "abc,2x00, 300 ,"));
  visit().stuff = LoadStuffTables(visit().files);
  EXPECT_EQ(visit().stuff.priceByLevel[1], 0);
  EXPECT_EQ(visit().stuff.priceByLevel[2], 2);
  EXPECT_EQ(visit().stuff.priceByLevel[3], 300);
  EXPECT_EQ(visit().stuff.priceByLevel[4], 400);

  // 99999999999 is above 2147483647, the largest int32_t, and raises an error instead of being cut
  // to fit.
  WriteStuff(StuffWith("100,200,", "100,99999999999,"));
  EXPECT_THROW(visit().stuff = LoadStuffTables(visit().files), ModuleError);
}

TEST_F(ShopData, MarkersAreNormalisedAtLoad) {
  struct Case {
    char run, runLoaded;      // positions 15 and 16
    char digit, digitLoaded;  // positions 18 and 20
  } cases[] = {
      {' ', '1', ' ', '0'}, {'0', '1', 'A', '0'}, {'5', '1', '0', '0'}, {'x', '1', '7', '7'},
      {'1', '1', '1', '1'}, {'4', '4', '9', '9'}, {'3', '3', '-', '0'},
  };
  for (const Case& c : cases) {
    // The filler 'q' shows up any write outside the four markers, since the whole area is compared
    // below. Indexes are one less than the positions, so position 15 is area[14].
    std::string area(128, 'q');
    area[13] = ' ';  // giftDayMark
    area[14] = area[15] = c.run;
    area[16] = 'k';  // not the shop's
    area[17] = area[19] = c.digit;
    area[18] = ' ';  // surveyDayMark
    visit().caller.player.moduleArea = area;
    NormaliseShopMarkers(visit().caller.player);
    std::string expected = area;
    expected[14] = expected[15] = c.runLoaded;
    expected[17] = expected[19] = c.digitLoaded;
    EXPECT_EQ(visit().caller.player.moduleArea, expected) << c.run << c.digit;
  }
}

TEST_F(ShopData, MarkersNeedALoadedModuleArea) {
  visit().caller.player.moduleArea.clear();
  EXPECT_THROW(NormaliseShopMarkers(visit().caller.player), ModuleError);
}

TEST_F(ShopData, MarkerValuesAreSingleDigits) {
  visit().caller.player.moduleArea = std::string(128, ' ');
  EXPECT_EQ(MarkerValue(visit().caller.player, ShopMarker::kPopularity), 0);
  SetMarkerValue(visit().caller.player, ShopMarker::kPopularity, 7);
  EXPECT_EQ(GetMarker(visit().caller.player, ShopMarker::kPopularity), '7');
  EXPECT_EQ(MarkerValue(visit().caller.player, ShopMarker::kPopularity), 7);
  // The value is kept as the character '7', not as the number 7, at index 18 - 1 = 17.
  EXPECT_EQ(visit().caller.player.moduleArea[17], '7');
  // SetMarker stores any character as it stands; it is only the reading as a value that turns 'z'
  // into 0.
  SetMarker(visit().caller.player, ShopMarker::kIntelligence, 'z');
  EXPECT_EQ(MarkerValue(visit().caller.player, ShopMarker::kIntelligence), 0);
  EXPECT_EQ(visit().caller.player.moduleArea[19], 'z');
}

TEST_F(ShopData, TheDayDigitIsTheUnitsOfTheDayOfTheMonth) {
  struct Case {
    int month, day;
    std::string digit;
  } cases[] = {{12, 7, "7"}, {12, 17, "7"}, {12, 27, "7"}, {1, 31, "1"},
               {2, 1, "1"},  {3, 10, "0"},  {11, 3, "3"},  {11, 13, "3"}};
  for (const Case& c : cases) {
    run.world.clock.Set(c.month, c.day, 2026, 3600);
    EXPECT_EQ(TodayDayDigit(visit().timer.clock), c.digit) << c.month << "-" << c.day;
  }
}

TEST_F(ShopData, LevelTablesAreReadAtTheCallersLevel) {
  visit().stuff = LoadStuffTables(visit().files);
  struct Case {
    int16_t level;
    int32_t price, experience, hitPoints;
  } cases[] = {{1, 100, 50, 20}, {7, 700, 350, 80}, {12, 1200, 600, 130},
               {0, 100, 50, 20}, {13, 100, 50, 20}, {-1, 100, 50, 20}};
  // Level 7 gives 100 * 7 = 700, 50 * 7 = 350 and 10 + 10 * 7 = 80, while 0, 13 and -1 all give
  // the row of level 1.
  for (const Case& c : cases) {
    visit().caller.level = c.level;
    EXPECT_EQ(PriceAtLevel(visit().stuff, visit().caller.level), c.price) << c.level;
    EXPECT_EQ(ExperienceAtLevel(visit().stuff, visit().caller.level), c.experience) << c.level;
    EXPECT_EQ(MaxHitPointsAtLevel(visit().stuff, visit().caller.level), c.hitPoints) << c.level;
  }
}

TEST_F(ShopData, ADeliveryIsFiveLinesAppendedToTheRecipientsFile) {
  AppendDelivery(visit().files, 7,
                 Delivery{.sender = 3,
                          .senderName = "Bobby",
                          .kind = DeliveryKind::kRomanticGift,
                          .item = 2,
                          .message = "`0A rose from `%Bobby"});
  AppendDelivery(visit().files, 7,
                 Delivery{.sender = 12,
                          .senderName = "Alice",
                          .kind = DeliveryKind::kInvitation,
                          .message = "`0An invitation"});
  // The recipient's number appears only in the file name. The kinds are written as 1 and 3, and
  // the invitation, which sets no item, has "G" on its item line. Comparing the whole text also
  // fixes the order of the two records and their CRLF line ends.
  EXPECT_EQ(host.Read(host.moduleDir + "FLIRT.7"),
            "3\r\nBobby\r\n1\r\n2\r\n`0A rose from `%Bobby\r\n"
            "12\r\nAlice\r\n3\r\nG\r\n`0An invitation\r\n");
}

}  // namespace
}  // namespace wmbls
