// The machine dies before each write of a whole visit in turn, the visit in
// which Bobby buys Alice a rose: after every death the files hold whole
// records, the gift is paid for exactly when it was delivered (but for the
// one step between the two), and the next visits run as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "common/text.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/player_file.h"
#include "terminal/colour_text.h"
#include "testing/host_fixture.h"
#include "testing/shop_fixture.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

struct Death {
  std::string write;  // the write the machine died before
  bool delivered = false, paid = false;
};

// One visit of the rose, the machine dying before write `n`; false when
// the visit made fewer writes and ended by itself.
bool DieBeforeWrite(HostFixture& host, size_t n, Death& death) {
  VisitRun run(host);
  KeyLog keys(run);
  keys.Type({"x", "E", "B", "a", "l", "i", "\r", "Y", "2", "Y", "k", "R", "*"});
  run.recorder.dieAtWrite = n;
  try {
    run.Run();
    return false;
  } catch (const MachineDied&) {
    death.write = run.recorder.writes.back();
    return true;
  }
}

// Every file the visit may leave half done, read as the next visit reads it.
void ExpectWholeFiles(HostFixture& host, const std::string& when) {
  std::string flirt = host.moduleDir + "FLIRT.2";
  if (host.Exists(flirt)) {
    EXPECT_TRUE(ScanDeliveries(host.Read(flirt)).damage.empty()) << when;
  }
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT").size() % kPlayerRecordLength, 0u) << when;
  for (const std::string& dir : {host.hostDir, host.dataDir, host.moduleDir}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << when << ": " << name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".LCK") {
        EXPECT_EQ(fs::file_size(entry.path()), 0u) << when << ": " << name;
      }
    }
  }
}

TEST(CrashSweep, AVisitThatDiesBeforeAnyOfItsWritesLosesNothingButTheStepBetween) {
  std::vector<Death> deaths;
  for (size_t n = 1;; ++n) {
    ASSERT_LT(n, 100u) << "the visit never ends";
    HostFixture host;
    // Alice took today's survey (12-22) already: her talk brings the gift only.
    PlayerRecord aliceRecord = MakePlayer("Alice", "F", 5);
    aliceRecord.moduleArea[18] = '2';
    host.WritePlayers({MakePlayer("Bobby", "M", 3), aliceRecord, MakePlayer("Carl", "M", 7)});
    Death death;
    if (!DieBeforeWrite(host, n, death)) break;
    std::string when = "died before write " + std::to_string(n) + ", " + death.write;
    ExpectWholeFiles(host, when);
    std::string flirt = host.moduleDir + "FLIRT.2";
    death.delivered = host.Exists(flirt) && ScanDeliveries(host.Read(flirt)).deliveries.size() == 1;
    death.paid = ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand == "700";
    deaths.push_back(death);
    EXPECT_FALSE(death.paid && !death.delivered) << when << ": paid for, not delivered";

    // The next visit of each: Bobby gets in (the dead visit's lock went
    // with it) and leaves; Alice is handed what was delivered.
    VisitRun bobby(host);
    bobby.world.Caller("x").Caller("*");
    bobby.Run();
    EXPECT_TRUE(bobby.visit.localReport.empty()) << when << ": " << bobby.visit.lastError;
    host.WriteModem("Alice Smith");
    VisitRun alice(host);
    KeyLog aliceKeys(alice);
    aliceKeys.Type({"x", "E", "T", "1", " ", " ", "R", "*"});
    alice.Run();
    EXPECT_TRUE(alice.visit.localReport.empty()) << when << ": " << alice.visit.lastError;
    EXPECT_EQ(alice.Sent().find(ConvertColourCodes("`3Glitch carefully hands you a red rose")) !=
                  std::string::npos,
              death.delivered)
        << when;
    ExpectWholeFiles(host, when + ", after the next visits");
  }
  // The one step where a death leaves the gift delivered but not yet paid:
  // between the delivery and the save that follows it at once.
  size_t unpaid = 0;
  for (size_t i = 0; i < deaths.size(); ++i) {
    std::cout << "died before write " << i + 1 << " (" << deaths[i].write
              << "): " << (deaths[i].delivered ? "delivered" : "not delivered") << ", "
              << (deaths[i].paid ? "paid" : "not paid") << "\n";
    if (deaths[i].delivered && !deaths[i].paid) {
      ++unpaid;
      ASSERT_GT(i, 0u);
      EXPECT_NE(deaths[i - 1].write.find("FLIRT.2"), std::string::npos);
      EXPECT_NE(deaths[i].write.find("PLAYERS.DAT"), std::string::npos);
    }
  }
  EXPECT_EQ(unpaid, 1u);
  EXPECT_GT(deaths.size(), 4u);
}

}  // namespace
}  // namespace wmbls
