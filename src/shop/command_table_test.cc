// The shop's one table of commands: the prompt's key list, the menu and
// the dispatch all come from it and agree with each other.
#include "shop/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

// The loops below walk this list, so a place missing from it is not checked by them.
constexpr ShopPlace kPlaces[] = {ShopPlace::kOutside, ShopPlace::kCounter, ShopPlace::kBuying};

// Ends each line with "\n", so that one comparison covers the text, the order and the number of
// lines. A place without menu lines gives an empty string.
std::string Menu(ShopPlace place) {
  std::string menu;
  for (const std::string& line : MenuLinesAt(place)) menu += line + "\n";
  return menu;
}

TEST(CommandTable, KeyListsAreTheTablesKeysInOrder) {
  EXPECT_EQ(KeyListAt(ShopPlace::kOutside), "SE*");
  EXPECT_EQ(KeyListAt(ShopPlace::kCounter), "BELTGR");
  EXPECT_EQ(KeyListAt(ShopPlace::kBuying), "12340");
}

TEST(CommandTable, MenusAreMadeFromTheLabelsInTheirColumns) {
  EXPECT_EQ(Menu(ShopPlace::kOutside),
            "`9  (`!E`9)`3nter the Wimblestall        `9(`!*`9)`3Return to the Elevator\n");
  // The right column starts after 34 visible characters in each row: 26 of text and 8 blanks, then
  // 18 and 16, then 27 and 7. The colour codes take no width on the screen, so they are left out
  // of that sum.
  EXPECT_EQ(Menu(ShopPlace::kCounter),
            "`9  (`!G`9)`3aze at Greeting Cards        `9(`!R`9)`3eturn to the Hallway\n"
            "`9  (`!T`9)`3alk to Glitch                `9(`!E`9)`3nter the Weird Spinning Door\n"
            "`9  (`!B`9)`3uy a gift for somebody       `9(`!L`9)`3ook at a Patient Listing\n");
  EXPECT_TRUE(MenuLinesAt(ShopPlace::kBuying).empty());  // the purchase screen lists the gifts
}

// Checks table and menu in both directions: a labelled key has exactly one entry, and the menu has
// as many entries as there are labels. Outside, "S" has no label, so three keys stand against two
// entries. At the purchase screen both counts are 0.
TEST(CommandTable, EveryLabelledKeyIsOnTheMenuOnceAndEveryKeyOnceInItsPlace) {
  for (ShopPlace place : kPlaces) {
    std::string menu = Menu(place);
    std::set<char> keys;
    for (const ShopCommand& command : CommandsAt(place)) {
      EXPECT_TRUE(keys.insert(command.key).second) << PlaceName(place) << " " << command.key;
      // The keys that work everywhere are in no place's table.
      EXPECT_NE(command.key, '?');
      EXPECT_NE(command.key, 'V');
      // For "E" this is "(`!E`9)". With the colour codes in the pattern, a plain letter inside
      // some label cannot match.
      std::string entry = "(`!" + std::string(1, command.key) + "`9)";
      size_t at = menu.find(entry);
      if (command.label.empty()) {
        EXPECT_EQ(at, std::string::npos) << PlaceName(place) << " " << command.key;
      } else {
        // This has to stop the test: npos + 1 wraps to 0, so the next search would start again
        // from the front.
        ASSERT_NE(at, std::string::npos) << PlaceName(place) << " " << command.key;
        EXPECT_EQ(menu.find(entry, at + 1), std::string::npos) << command.key;
      }
    }
    // Nothing on the menu that the table does not hold.
    size_t entries = 0;
    for (size_t at = menu.find("(`!"); at != std::string::npos; at = menu.find("(`!", at + 1))
      ++entries;
    size_t labelled = 0;
    for (const ShopCommand& command : CommandsAt(place)) labelled += command.label.empty() ? 0 : 1;
    EXPECT_EQ(entries, labelled) << PlaceName(place);
  }
}

class Dispatch : public ::testing::Test {
 protected:
  Dispatch() : run(host) {}
  // Declared before `run`, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  HostFixture host;
  ShopRig run;
};

TEST_F(Dispatch, KeysRunTheirPlacesCommandsAndOtherKeysThePlacesAnswer) {
  ShopVisit& v = run.shop;
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kOutside, 'E'), CommandResult::kCounter);
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kOutside, '*'), CommandResult::kLeave);
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kOutside, 'S'), CommandResult::kNoCommand);  // listed only
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kOutside, 'R'), CommandResult::kNoCommand);
  // A zero byte is looked up like other unlisted keys and must not match an entry.
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kOutside, '\0'), CommandResult::kNoCommand);
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kCounter, 'R'), CommandResult::kOutside);
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kCounter, '*'), CommandResult::kNoCommand);
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kBuying, '0'), CommandResult::kCounter);
  EXPECT_EQ(RunCommandAt(v, ShopPlace::kBuying, 'R'), CommandResult::kCounter);  // cancels
  for (ShopPlace place : kPlaces) {
    EXPECT_EQ(RunCommandAt(v, place, '?'), CommandResult::kRedraw) << PlaceName(place);
  }
  EXPECT_EQ(run.Sent(), "");  // none of these shows anything
}

TEST(ShopPlaces, AreNamedAsTheMonitorShowsThem) {
  EXPECT_EQ(PlaceName(ShopPlace::kOutside), "outside");
  EXPECT_EQ(PlaceName(ShopPlace::kCounter), "counter");
  EXPECT_EQ(PlaceName(ShopPlace::kBuying), "buying");
}

}  // namespace
}  // namespace wmbls
