#include "setup/menu.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "setup/local_screen.h"
#include "testing/setup/setup_fixture.h"

namespace wmbls {
namespace {

constexpr int kTopRow = 9;

class MenuSelectTest : public SetupTest {
 protected:
  int Select(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) world_.Key(key);
    Platform platform = MakePlatform();
    LocalScreen screen(platform);
    return MenuSelect(screen, 3, kTopRow);
  }
  char MarkerAt(int entry) {
    return static_cast<char>(Cells().At(kTopRow + entry, kMarkerColumn).ch);
  }
};

struct KeysCase {
  std::vector<std::string> keys;
  int choice;
};

TEST_F(MenuSelectTest, KeysChooseMoveOrDoNothing) {
  const std::string up = Extended('H'), down = Extended('P');
  const std::vector<KeysCase> cases = {
      {{"\r"}, 1},
      {{" "}, 1},
      {{"a"}, 1},
      {{"B"}, 2},
      {{"c"}, 3},
      {{"C"}, 3},
      {{"1", "2", "3", "\r"}, 1},  // digits do not select
      {{"d", "@", "\r"}, 1},       // no fourth entry
      {{"h", "p", "\r"}, 1},       // lower-case h and p do not move
      {{down, "\r"}, 2},
      {{down, down, " "}, 3},
      {{down, down, down, "\r"}, 1},  // round from the last to the first
      {{up, "\r"}, 3},                // round from the first to the last
      {{up, up, "\r"}, 2},
      {{"P", "\r"}, 2},
      {{"H", "\r"}, 3},
      {{down, "a"}, 1},  // a letter chooses wherever the marker stands
      {{"\x1b"}, 0},
      {{down, "\x1b", "\r"}, 0},
      {{"1", "\x1b"}, 0},
  };
  for (const KeysCase& c : cases) {
    SetupWorld world;
    for (const std::string& key : c.keys) world.Key(key);
    Platform platform = world.Make(*disk_);
    LocalScreen screen(platform);
    EXPECT_EQ(MenuSelect(screen, 3, kTopRow), c.choice) << ::testing::PrintToString(c.keys);
  }
}

TEST_F(MenuSelectTest, EscapeLeavesTheRemainingKeysUnread) {
  world_.Keys({"\x1b", "a"});  // both waiting at once
  EXPECT_EQ(Select({}), 0);
  ASSERT_EQ(world_.console.keys.size(), 1u);
  EXPECT_EQ(world_.console.keys.front(), "a");
}

TEST_F(MenuSelectTest, MarkerStandsLeftOfTheSelectedEntryAndMovesAlong) {
  Select({"P", "P", "\x1b"});
  EXPECT_EQ(MarkerAt(1), ' ');
  EXPECT_EQ(MarkerAt(2), ' ');
  EXPECT_EQ(MarkerAt(3), '$');
  Select({"H", "\x1b"});  // the marker starts on the first entry again
  EXPECT_EQ(MarkerAt(1), ' ');
  EXPECT_EQ(MarkerAt(3), '$');
}

TEST_F(MenuSelectTest, MarkerChangesColourEveryTenthOfASecondWhileAsleep) {
  std::vector<std::pair<double, int>> seen;  // time of each sleep, marker colour then
  world_.onWait = [&](double deadline) {
    seen.emplace_back(world_.clock.Monotonic(), Cells().At(kTopRow + 1, kMarkerColumn).fg);
    EXPECT_GT(deadline, world_.clock.Monotonic());
  };
  const double start = world_.clock.Monotonic();
  world_.After(0.95).Key("\x1b");
  EXPECT_EQ(Select({}), 0);

  const std::vector<int> cycle = {kYellow, kLightGreen, kLightRed, kLightMagenta};
  // One sleep per colour, each a little over a tenth of a second.
  ASSERT_GE(seen.size(), 8u);
  ASSERT_LE(seen.size(), 10u);
  EXPECT_EQ(seen[0].first, start);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].second, cycle[i % cycle.size()]) << "sleep " << i;
    if (i == 0) continue;
    double gap = seen[i].first - seen[i - 1].first;
    EXPECT_GT(gap, kBlinkSeconds);
    EXPECT_LT(gap, kBlinkSeconds * 1.5);
  }
  EXPECT_EQ(Cells().At(kTopRow + 1, kMarkerColumn).ch, '$');
}

TEST_F(MenuSelectTest, MarkerKeepsItsColourForATenthOfASecond) {
  world_.After(0.09).Key("\x1b");
  Select({});
  EXPECT_EQ(Cells().At(kTopRow + 1, kMarkerColumn).fg, kYellow);
}

}  // namespace
}  // namespace wmbls
