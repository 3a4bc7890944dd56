// Two callers on two nodes trade a gift and an invitation through nothing
// but the host's and the module's files, one whole visit after another.
#include <gtest/gtest.h>

#include "common/news.h"
#include "common/text.h"
#include "gamedata/shop_markers.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_fixture.h"

namespace wmbls {
namespace {

// A shop marker's place in the module area, and in the record's bytes.
size_t AreaIndex(ShopMarker marker) { return static_cast<size_t>(marker) - 1; }
size_t RecordIndex(ShopMarker marker) { return 110 + AreaIndex(marker); }

// Bobby (record 1, M, level 3) calls on node 0, Alice (record 2, F, level 5)
// on node 1. Both took today's survey already (12-22), so talking to
// Glitch brings only the deliveries and his chuckle.
class TwoNodes : public ::testing::Test {
 protected:
  TwoNodes() {
    PlayerRecord bobby = MakePlayer("Bobby", "M", 3);
    PlayerRecord alice = MakePlayer("Alice", "F", 5);
    for (PlayerRecord* player : {&bobby, &alice})
      player->moduleArea[AreaIndex(ShopMarker::kSurveyDayMark)] = '2';
    // Alice's popularity: one gift short of an invitation.
    alice.moduleArea[AreaIndex(ShopMarker::kPopularity)] = '8';
    host.WritePlayers({bobby, alice, MakePlayer("Carl", "M", 7)});

    // Node 1's own files, as the host game writes them for its caller.
    host.Write(host.hostDir + "QUORVEX.1", host.Read(host.hostDir + "QUORVEX.CFG"));
    host.WriteModem("Alice Smith", 1, 1, 1);
    host.WriteTimeLeft("40\r\n0\r\n", 1);
  }

  // One whole visit on `node`, typed key by key from the title screen on.
  void Visit(int node, int caller, std::initializer_list<std::string> keys) {
    VisitRun run(host);
    KeyLog log(run);
    log.Type(keys);
    run.Run("N" + std::to_string(node) + " #" + host.moduleDir);
    transcripts.push_back(run.Sent());
    // The visit left through "*": the caller's inside marker is blank again.
    EXPECT_EQ(host.PlayerBytes(caller)[36 + 12], ' ') << node;
  }

  std::string Record(int r) const { return host.PlayerBytes(r); }
  std::string Mail(int box) const {
    return host.Read(host.dataDir + "MAIL." + std::to_string(box));
  }
  bool Delivery(int box) const {
    return host.Exists(host.moduleDir + "FLIRT." + std::to_string(box));
  }

  HostFixture host;
  std::vector<std::string> transcripts;
};

TEST_F(TwoNodes, AGiftAndAnInvitationTravelBetweenTheNodes) {
  // Node 0: Bobby buys Alice a red rose.
  Visit(0, 1, {"x", "E", "B", "a", "l", "i", "\r", "Y", "2", "Y", "k", "R", "*"});
  EXPECT_TRUE(Delivery(2));
  EXPECT_EQ(Record(1).substr(15, 8), "700     ");  // 1000 less the level 3 price

  // Node 1: Alice accepts it, which lifts her popularity to 9, and spends
  // that on inviting Bobby to her room.
  Visit(1, 2, {"x", "E", "T", "1", " ", " ", "G", "\r", "b", "o", "b", "\r", "y", "R", "*"});
  EXPECT_NE(
      transcripts[1].find(Ansi("`9Okay... when Bobby`9 talks to Glitch, you might get a visitor.")),
      std::string::npos);
  EXPECT_FALSE(Delivery(2));
  EXPECT_TRUE(Delivery(1));
  EXPECT_EQ(Record(2)[RecordIndex(ShopMarker::kPopularity)],
            '0');  // 8, +1 for the rose, spent on the card
  EXPECT_EQ(Mail(1),
            "`0Alice`0 promptly put the rose you sent in water.\r\n\r\n"
            "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's VERY "
            "important...\r\n    \r\n");
  EXPECT_EQ(ValueOf(host.Read(host.hostDir + "TimeLeft.1")), 40);

  // Node 0 again: Bobby goes to Alice's room.
  Visit(0, 1, {"x", "E", "T", "1", " ", " ", "R", "*"});
  EXPECT_FALSE(Delivery(1));
  EXPECT_EQ(Record(1).substr(66, 8), "950     ");  // 500 + 3 x 150 at level 3
  // Alice's box: Glitch's hint about the rose, then Bobby's night.
  std::vector<std::string> mail = SplitLines(Mail(2));
  ASSERT_EQ(mail.size(), 7u);
  EXPECT_EQ(mail[2], "`3You awoke in the night to find Bobby`3 sliding into bed with");
  EXPECT_EQ(host.Read(host.dataDir + "NEWS.TXT"),
            "`@!!! `!Bobby`3 got laid by `!Alice`3 today.\r\n" + kNewsSeparator + "\r\n");
}

}  // namespace
}  // namespace wmbls
