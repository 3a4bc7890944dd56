// A gift bought while the module's directory is on a real disk that fills
// part way through the delivery.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "terminal/colour_text.h"
#include "testing/platform/small_tmpfs.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

constexpr size_t kBlock = 4096;

TEST(FullDisk, AGiftTheDiskCannotHoldIsNotDeliveredAndNotCharged) {
  HostFixture host;
  std::string module = host.RootDir() + "full/";
  std::filesystem::create_directories(module);
  SmallTmpfs tmpfs(module, 16 * kBlock);
  if (!tmpfs.skipReason.empty()) GTEST_SKIP() << tmpfs.skipReason;
  host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5)});
  ShopRig run(host);
  EnterShop(run);
  run.visit.paths.moduleDirectory = module;

  // Alice's delivery file 20 bytes short of a whole block; then the disk
  // is full, and a new record finds room for 20 of its bytes only.
  std::string waiting = DeliveryText("3", "Carl", "2", "1", "");
  waiting.insert(waiting.size() - 2, std::string(kBlock - 20 - waiting.size(), 'm'));
  host.Write(module + "FLIRT.2", waiting);
  SmallTmpfs::Fill(module + "FILLER");

  run.shop.chosenPlayer = FindPlayer(run.visit.files, "Alice").value_or(FoundPlayer{});
  run.world.Caller("Y").Caller("x");
  EXPECT_EQ(BuyGift(run.shop, 2), CommandResult::kCounter);

  EXPECT_EQ(host.Read(module + "FLIRT.2"), waiting);
  EXPECT_TRUE(CallerSaw(run, "`9He pushes your money back across the counter."));
  EXPECT_FALSE(CallerSaw(run, "`@Glitch is only too happy"));
  EXPECT_EQ(run.visit.caller.moneyOnHand.Text(), "1000");
  EXPECT_EQ(GetMarker(run.visit.caller.player, ShopMarker::kGiftDayMark), ' ');
  SaveCaller(run.visit.files, run.visit.caller, run.visit.label.callerName);
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand, "1000");
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  ASSERT_EQ(run.visit.line.localReport.size(), 2u);
  EXPECT_NE(run.visit.line.localReport[1].find("No space left on device"), std::string::npos)
      << run.visit.line.localReport[1];
}

}  // namespace
}  // namespace wmbls
