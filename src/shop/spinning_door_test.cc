/*
 * Runs UseSpinningDoor against a host fixture's files and a scripted caller, and checks the text
 * sent, the caller's money, experience and intelligence, and the news file. The base fixture
 * leaves a caller just ready for the door, with a three-name list; the tests then change the
 * level, the marker or the list. Derived fixtures pass their random fraction up through the
 * constructor, because the rig takes it when it is built. Tests that reach the reward script one
 * key for the closing prompt.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/error.h"
#include "common/news.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "terminal/colour_text.h"
#include "testing/platform/case_names.h"
#include "testing/platform/caught_error.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

// Bobby at level 1 (price 100, experience 50) with 1000 Crazy Bucks and 500
// experience.
class DoorTest : public ::testing::Test {
 protected:
  explicit DoorTest(std::vector<double> fractions = {0.0}) : run(host, std::move(fractions)) {
    EnterShop(run);
    run.visit.caller.level = 1;
    SetMarkerValue(run.visit.caller.player, ShopMarker::kIntelligence, 9);
    // The count comes first, then the names. With the default fraction 0.0 the draw is floor(3 *
    // 0.0) + 1 = 1, the Self-Stirring Spoon.
    host.Write(host.moduleDir + "INVENTS.DAT",
               "3\r\nthe Self-Stirring Spoon\r\n`!Square Bubbles\r\nthe Pocket Sundial\r\n");
  }
  int Intelligence() const {
    return MarkerValue(run.visit.caller.player, ShopMarker::kIntelligence);
  }
  std::string News() const { return host.Read(host.dataDir + "NEWS.TXT"); }

  // Must stay above run: members are built in the order they are declared, and run's constructor
  // takes host.
  HostFixture host;
  ShopRig run;
};

TEST_F(DoorTest, BelowNineQuillonTurnsTheCallerAway) {
  SetMarkerValue(run.visit.caller.player, ShopMarker::kIntelligence, 8);
  EXPECT_EQ(UseSpinningDoor(run.shop), CommandResult::kPromptAgain);
  EXPECT_TRUE(run.Sent().ends_with(ConvertColourCodes(
      "`9Quillon comes to you in a vision and warns that you are not yet ready.\r\n")));
  EXPECT_EQ(Intelligence(), 8);
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "1000");
  EXPECT_FALSE(host.Exists(host.dataDir + "NEWS.TXT"));
  EXPECT_EQ(run.world.waits, 0);
}

// At level 1 the door pays 3 * 100 = 300 Crazy Bucks and 2 * 50 = 100 experience, so 1000 becomes
// 1300 and 500 becomes 600.
TEST_F(DoorTest, AnInventionPaysByLevelAndMakesTheNews) {
  run.world.Key(" ");
  EXPECT_EQ(UseSpinningDoor(run.shop), CommandResult::kRedraw);

  EXPECT_TRUE(CallerSaw(
      run, "`9You step into the spiral door and feel all your stored wisdom being put to\r\n"));
  EXPECT_TRUE(CallerSaw(run, "`3intelligence"));
  EXPECT_TRUE(
      CallerSaw(run,
                "\r\n`9breakthrough (or breakdown?) and invent `3the Self-Stirring Spoon`9.\r\n\r\n"
                "`9Quillon appears and tells you that your invention will greatly benefit\r\n"));
  // The 24 spaces are the start of the PressAnyKey prompt, so this also pins the blank line
  // between the payout and the prompt.
  EXPECT_TRUE(CallerSaw(
      run, "\r\n`9he will remember.  You gain`3 300 Crazy Bucks `9and`3 100 Experience`9.\r\n\r\n" +
               std::string(24, ' ')));
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "1300");
  EXPECT_EQ(run.visit.caller.experience.Text(), "600");
  EXPECT_EQ(News(),
            "`%Bobby`7 invented `%the Self-Stirring Spoon`7 today!\r\n" + kNewsSeparator + "\r\n");
  EXPECT_EQ(Intelligence(), 0);
  EXPECT_TRUE(run.world.ScriptDone());
}

// The pay is 3 * 400 = 1200 on top of 1000, and 2 * 200 = 400 on top of 500.
TEST_F(DoorTest, TheRewardsFollowTheCallersLevel) {
  run.visit.caller.level = 4;  // price 400, experience 200
  run.world.Key(" ");
  UseSpinningDoor(run.shop);
  EXPECT_TRUE(CallerSaw(run, "You gain`3 1200 Crazy Bucks `9and`3 400 Experience`9."));
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "2200");
  EXPECT_EQ(run.visit.caller.experience.Text(), "900");
}

// The draw: with a count of N the fraction r picks name floor(N r) + 1.
struct DrawCase {
  std::string list;
  double fraction;
  std::string invention;
};

std::string Label(const DrawCase& c) {
  return "Draw" + FractionPart(c.fraction) + "_" + NamePart(c.invention);
}
void PrintTo(const DrawCase& c, std::ostream* os) { *os << Label(c); }

class DoorDrawTest : public DoorTest, public ::testing::WithParamInterface<DrawCase> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so GetParam() can be used here
  // already.
  DoorDrawTest() : DoorTest({GetParam().fraction}) {}
};

TEST_P(DoorDrawTest, PicksTheNameTheFractionFallsOn) {
  host.Write(host.moduleDir + "INVENTS.DAT", GetParam().list);
  run.world.Key(" ");
  UseSpinningDoor(run.shop);
  EXPECT_TRUE(News().starts_with("`%Bobby`7 invented `%" + GetParam().invention + "`7 today!\r\n"))
      << News();
}

// The last line lies beyond the count, so a draw that ran one too far would show up as a wrong
// name in the news.
const std::string kOneName = "1\r\nthe Only One\r\nnever read\r\n";
const std::string kThreeNames = "3\r\nfirst\r\nsecond\r\nthird\r\nnever read\r\n";

// Worked for three names: 0.34 gives floor(1.02) + 1 = 2 and 0.999 gives floor(2.997) + 1 = 3, so
// even a fraction close to 1 stays within the count.
INSTANTIATE_TEST_SUITE_P(Fractions, DoorDrawTest,
                         ::testing::Values(DrawCase{kOneName, 0.0, "the Only One"},
                                           DrawCase{kOneName, 0.5, "the Only One"},
                                           DrawCase{kOneName, 0.999, "the Only One"},
                                           DrawCase{kThreeNames, 0.0, "first"},
                                           DrawCase{kThreeNames, 0.34, "second"},
                                           DrawCase{kThreeNames, 0.999, "third"},
                                           // A count of 0 or no number: always line 2.
                                           DrawCase{"0\r\nfirst\r\nsecond\r\n", 0.9, "first"},
                                           DrawCase{"many\r\nfirst\r\nsecond\r\n", 0.9, "first"}),
                         CaseName<DrawCase>);

// A list that is missing, or shorter than the draw needs, is an error that
// calls for the main report; the draw comes before any reward.
class DoorListFaultTest : public DoorTest, public ::testing::WithParamInterface<bool> {
 protected:
  // With the count of 5 in the short list, 0.9 gives floor(4.5) + 1 = 5, past the two names that
  // are there.
  DoorListFaultTest() : DoorTest({0.9}) {}
};

TEST_P(DoorListFaultTest, EndsTheVisitBeforeAnyReward) {
  std::string list = host.moduleDir + "INVENTS.DAT";
  // True stands for the missing list, false for the short one.
  if (GetParam()) {
    run.disk->Remove(list);
  } else {
    host.Write(list, "5\r\nfirst\r\nsecond\r\n");  // the draw falls on the fifth name
  }

  std::optional<ModuleError> error = Caught<ModuleError>([this] { UseSpinningDoor(run.shop); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Report(), ErrorReport::kMain);
  EXPECT_EQ(error->Context(), "Couldn't read from " + list);
  EXPECT_EQ(std::string(error->what()), GetParam()
                                            ? "cannot open " + list + ": No such file or directory"
                                            : "Input past end of file");
  // No reward in the caller's copy, which the way out saves, nor news.
  PlayerRecord saved = run.CallerCopy();
  // Index 19 is the intelligence digit, still the 9 the fixture set.
  EXPECT_EQ(saved.moduleArea[19], '9');
  EXPECT_EQ(saved.moneyOnHand, "1000");
  EXPECT_EQ(saved.experience, "500");
  EXPECT_FALSE(host.Exists(host.dataDir + "NEWS.TXT"));
}

INSTANTIATE_TEST_SUITE_P(MissingOrShort, DoorListFaultTest, ::testing::Bool(), MissingOrShortName);

}  // namespace
}  // namespace wmbls
