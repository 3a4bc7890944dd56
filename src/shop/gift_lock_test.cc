// A gift bought while another process holds the lock of the recipient's
// delivery file: the wait ends in bounded time, names the file held, and
// nothing is charged or delivered.
#include <gtest/gtest.h>

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "platform/cut_short.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "testing/platform/lock_holder.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

const std::string kTurnedAway = "my stock room is jammed shut";

// Bobby (M, level 3, 1000 on hand) buys Alice (record 2) a rose while
// another process holds FLIRT.2.LCK.
class GiftWhileLocked : public ::testing::Test {
 protected:
  GiftWhileLocked() : run(host) {
    host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5)});
    host.WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice"});
    EnterShop(run);
    run.shop.chosenPlayer = FindPlayer(run.visit.files, "Alice").value_or(FoundPlayer{});
  }
  // Buys the rose, answering Yes and then a key at the closing prompt.
  CommandResult BuyRose() {
    run.world.Caller("Y").Caller("x");
    return BuyGift(run.shop, 2);
  }
  double Now() { return run.world.clock.Monotonic(); }
  std::string Flirt() const { return host.moduleDir + "FLIRT.2"; }

  HostFixture host;
  ShopRig run;
};

TEST_F(GiftWhileLocked, TheWaitEndsAfterTenSecondsWithTheFileNamedAndNothingCharged) {
  LockHolder other(Flirt() + ".LCK");
  ASSERT_TRUE(other.held());
  double start = Now();
  EXPECT_EQ(BuyRose(), CommandResult::kCounter);
  // Ten seconds of waiting for the lock; the answers to the prompts take
  // no time on the fake clock.
  EXPECT_GE(Now() - start, kLockWaitSeconds);
  EXPECT_LT(Now() - start, kLockWaitSeconds + 1);

  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "1000");
  EXPECT_EQ(GetMarker(run.visit.caller.player, ShopMarker::kGiftDayMark), ' ');
  EXPECT_FALSE(host.Exists(Flirt()));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_TRUE(CallerSaw(run, kTurnedAway));
  EXPECT_EQ(
      run.visit.line.localReport,
      (std::vector<std::string>{
          "Sysop: a gift could not be left in " + Flirt() + "; nothing was charged.",
          "cannot lock " + Flirt() + ": another process has held it for 10 seconds (lock file " +
              Flirt() + ".LCK)"}));
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand, "1000");

  // Once the other process lets go, the rose is sold.
  other.Release();
  EXPECT_EQ(BuyRose(), CommandResult::kCounter);
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "700");
  EXPECT_TRUE(host.Exists(Flirt()));
}

// The caller hanging up while the visit waits ends the wait at once, and
// the visit is cut short as on any lost line: nothing charged, in the
// caller's copy the way out saves or on the disk, and no sale left.
TEST_F(GiftWhileLocked, AHangUpDuringTheWaitEndsItAtOnce) {
  LockHolder other(Flirt() + ".LCK");
  ASSERT_TRUE(other.held());
  run.world.Caller("Y").After(1).DropCarrier();
  double start = Now();
  EXPECT_THROW(BuyGift(run.shop, 2), CutShort);
  EXPECT_LE(Now() - start, 1.5);
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "1000");
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand, "1000");
  EXPECT_FALSE(host.Exists(Flirt()));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_FALSE(CallerSaw(run, "Glitch is only too happy"));
  // Not a failure of the files: the sale's catch of file errors lets the
  // hang-up pass, so no order is turned away and the sysop is told nothing.
  EXPECT_FALSE(CallerSaw(run, kTurnedAway));
  EXPECT_EQ(run.visit.line.localReport, std::vector<std::string>{});
  EXPECT_FALSE(host.Exists(host.moduleDir + "SALE.1"));
}

// A hang-up while the hint waits for the recipient's mail box, after the
// rose was left: the visit is cut short as on a lost line, without an error
// report, and the sale is finished at Bobby's next start.
TEST_F(GiftWhileLocked, AHangUpWhileTheHintWaitsEndsTheVisitWithoutAnErrorReport) {
  LockHolder other(host.dataDir + "MAIL.2.LCK");
  ASSERT_TRUE(other.held());
  run.world.Caller("Y").After(1).DropCarrier();
  double start = Now();
  EXPECT_THROW(BuyGift(run.shop, 2), CutShort);
  EXPECT_LE(Now() - start, 1.5);
  EXPECT_TRUE(host.Exists(Flirt()));
  EXPECT_TRUE(host.Exists(host.moduleDir + "SALE.1"));
  EXPECT_EQ(run.visit.line.localReport, std::vector<std::string>{});
  // The rose was left, so it stays paid for: the caller's copy, which the
  // way out saves, holds the payment, as the sale's own write did.
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "700");
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand, "700");
}

}  // namespace
}  // namespace wmbls
