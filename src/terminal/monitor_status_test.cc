/*
 * Checks what a visit reports about itself in two ways. The table of places sets the stage, shop
 * place and chat mode by hand and asks StatusOf directly. The last test goes through WaitKey
 * instead and looks at what reached the console during the wait.
 */
#include "terminal/monitor_status.h"

#include <gtest/gtest.h>

#include "session/session.h"
#include "terminal/input.h"
#include "testing/session/line_rig.h"

namespace wmbls {
namespace {

struct PlaceCase {
  std::string name;
  VisitStage stage;
  std::string shopPlace;
  ChatMode chatMode;
  std::string place;
};
// The test list shows the case by its name, not by its bytes.
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class MonitorPlace : public ::testing::TestWithParam<PlaceCase> {
 protected:
  MonitorPlace() {}
  LineRig run;
};

TEST_P(MonitorPlace, FollowsTheVisitsState) {
  LineParts& v = run.visit;
  v.label.stage = GetParam().stage;
  v.label.shopPlace = GetParam().shopPlace;
  v.line.chat = GetParam().chatMode;
  EXPECT_EQ(StatusOf(v.line).place, GetParam().place);
}

// The starting and title cases also carry "outside" as shop place, to show that the stage wins
// over it. Likewise "Outside" has a chat on offer, which must not read as a running one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorPlace,
    ::testing::Values(
        PlaceCase{"StartingUp", VisitStage::kStarting, "outside", ChatMode::kOff, "starting"},
        PlaceCase{"TitleScreen", VisitStage::kTitle, "outside", ChatMode::kOff, "title"},
        PlaceCase{"Outside", VisitStage::kShop, "outside", ChatMode::kOffered, "outside"},
        PlaceCase{"Counter", VisitStage::kShop, "counter", ChatMode::kOff, "counter"},
        PlaceCase{"Buying", VisitStage::kShop, "buying", ChatMode::kOff, "buying"},
        PlaceCase{"ChatAtTheCounter", VisitStage::kShop, "counter", ChatMode::kChatting, "chat"}),
    [](const ::testing::TestParamInfo<PlaceCase>& one) { return one.param.name; });

TEST(MonitorStatus, AWaitForAKeyPublishesNamesTimeAndIdleTime) {
  LineRig run;
  LineParts& v = run.visit;
  v.label.node = 5;
  v.label.bbsUserName = "Tess Whitfield";
  v.label.callerName = "`4Tess`2ie";
  v.label.stage = VisitStage::kShop;
  v.label.shopPlace = "counter";
  v.timer.minutesLeft = 7;
  v.timer.secondsLeft = 5;
  v.line.chat = ChatMode::kOffered;
  // The script's steps run inside WaitKey, so each copy holds the status last published at that
  // point of the wait. The first Ctrl-T opens the chat because it is on offer; the second ends it,
  // which WaitKey returns as "?".
  std::vector<VisitStatus> seen;
  run.world.Do([&] { seen.push_back(run.world.console.lastStatus); })
      .After(30)
      .Do([&] { seen.push_back(run.world.console.lastStatus); })
      .Key("\x14")
      .Do([&] { seen.push_back(run.world.console.lastStatus); })
      .Key("\x14");
  EXPECT_EQ(WaitKey(v.line), "?");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].node, 5);
  EXPECT_EQ(seen[0].bbsUserName, "Tess Whitfield");
  // The colour codes `4 and `2 are taken out of the name.
  EXPECT_EQ(seen[0].gameName, "Tessie");
  EXPECT_EQ(seen[0].place, "counter");
  EXPECT_EQ(seen[0].minutesLeft, 7);
  EXPECT_EQ(seen[0].idleSeconds, 0);
  // Thirty seconds later, still waiting.
  EXPECT_GE(seen[1].idleSeconds, 29);
  EXPECT_LE(seen[1].idleSeconds, 30);
  // Copied between the two Ctrl-Ts, while the chat still runs.
  EXPECT_EQ(seen.back().place, "chat");
}

}  // namespace
}  // namespace wmbls
