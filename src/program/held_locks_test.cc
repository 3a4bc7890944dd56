// Whole visits on the fake clock while another process holds one of the
// locks a visit takes (a delivery file, a mail box, the news, a player's
// record) for twelve seconds, two longer than a visit waits: Glitch tells
// the caller, the visit goes back to the counter, each step's ledger is
// right, and what a step left for later is finished once.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/news.h"
#include "common/text.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "platform/lock_wait.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_caller.h"
#include "testing/host/shop_fixture.h"
#include "testing/platform/case_names.h"
#include "testing/platform/lock_holder.h"

namespace wmbls {
namespace {

size_t AreaIndex(ShopMarker marker) { return static_cast<size_t>(marker) - 1; }

const std::string kTryAgain =
    "`6 'Sorry, Dude,' `9Glitch sighs, `6'my stock room is jammed shut. Try again later.'";
const std::string kNoOrders =
    "`6 'Sorry, Dude,' `9Glitch sighs, `6'my stock room is jammed shut. I can't take any orders "
    "right now.'";
// The counter's command prompt, with its key list.
const std::string kCounterPrompt = "`9 Your Command? `7`1[`3BELTG`!R`1]: `$";
const std::string kSold = "`@Glitch is only too happy to sell you the item.";
const std::string kHint =
    "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...\r\n    \r\n";
const std::string kRose = "`3Glitch carefully hands you a red rose, left for you by Alice`3.";
const std::string kBrick = "`2Glitch throws a brick at you and says that it's a gift from Carl`2.";
const std::string kRoseReply = "`0Bobby`0 promptly put the rose you sent in water.\r\n\r\n";

// How often `text` occurs in `in`.
size_t Occurrences(const std::string& in, const std::string& text) {
  size_t count = 0;
  for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++count;
  return count;
}

// Bobby (record 1, M, level 3, 1000 on hand, 500 experience) calls on node
// 0; Alice (2, F) and Carl (3, M) are the other patients. Everyone took
// today's survey already, so a talk brings only the deliveries.
class HeldLocks : public ::testing::Test {
 protected:
  HeldLocks() { WriteBobby(); }
  void WriteBobby(char popularity = '5', char intelligence = ' ') {
    PlayerRecord bobby = MakePlayer("Bobby", "M", 3);
    bobby.moduleArea[AreaIndex(ShopMarker::kSurveyDayMark)] = '2';
    bobby.moduleArea[AreaIndex(ShopMarker::kPopularity)] = popularity;
    bobby.moduleArea[AreaIndex(ShopMarker::kIntelligence)] = intelligence;
    host.WritePlayers({bobby, MakePlayer("Alice", "F", 5), MakePlayer("Carl", "M", 7)});
  }

  // One whole visit: `before` typed key by key up to the step that waits;
  // twelve seconds after the wait began the other process lets go; then
  // `after`. Returns what the caller received.
  std::string Visit(LockHolder& other, std::initializer_list<std::string> before,
                    std::initializer_list<std::string> after) {
    VisitRun run(host);
    for (const std::string& key : before) run.world.Caller(key);
    run.world.Do([this] { stepBegan = clockNow(); });
    run.world.After(12).Do([&] {
      heldFor = run.world.clock.Monotonic() - stepBegan;
      other.Release();
    });
    for (const std::string& key : after) run.world.Caller(key);
    clockNow = [&run] { return run.world.clock.Monotonic(); };
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.world.ScriptDone());
    sysop = run.visit.line.localReport;
    clockNow = [] { return 0.0; };
    return run.Sent();
  }
  // A visit without any lock held by another process.
  std::string Visit(std::initializer_list<std::string> keys) {
    VisitRun run(host);
    for (const std::string& key : keys) run.world.Caller(key);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.world.ScriptDone());
    sysop = run.visit.line.localReport;
    return run.Sent();
  }

  // Whether the caller saw each text, in this order.
  static bool SawInOrder(const std::string& sent, std::initializer_list<std::string> texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
      at = sent.find(Ansi(text), at);
      if (at == std::string::npos) return false;
      at += Ansi(text).size();
    }
    return true;
  }
  bool SysopSaw(const std::string& start) const {
    for (const std::string& line : sysop)
      if (line.starts_with(start)) return true;
    return false;
  }
  bool NoErrorReport() const { return !SysopSaw("Error Encountered"); }

  PlayerRecord Record(int r) const { return ParsePlayerRecord(host.PlayerBytes(r)); }
  char Marker(int r, ShopMarker marker) const { return Record(r).moduleArea[AreaIndex(marker)]; }
  std::string Mail(int box) const {
    return host.Read(host.dataDir + "MAIL." + std::to_string(box));
  }
  std::string News() const { return host.Read(host.dataDir + "NEWS.TXT"); }
  std::string Module(const std::string& name) const { return host.moduleDir + name; }
  std::string Flirt(int r) const { return Module("FLIRT." + std::to_string(r)); }
  size_t RecordsIn(int r) const { return SplitLines(host.Read(Flirt(r))).size() / 5; }

  // Bobby buys Alice a red rose while her mail box's lock is held: the
  // sale is made and paid, and only the hint waits.
  std::string BuyRoseWhileHerMailBoxIsHeld() {
    LockHolder other(host.dataDir + "MAIL.2.LCK");
    EXPECT_TRUE(other.held());
    return Visit(other, {"x", "E", "B", "a", "l", "i", "\r", "Y", "2", "Y"}, {"k", "R", "*"});
  }

  HostFixture host;
  std::vector<std::string> sysop;  // the local screen's own lines of the last visit
  std::function<double()> clockNow = [] { return 0.0; };
  double stepBegan = 0, heldFor = 0;
};

// The sale's hint: paid, delivered and confirmed, back at the counter; the
// hint goes once, at Bobby's next start.
TEST_F(HeldLocks, AMailBoxHeldAfterThePaymentLeavesOnlyTheHintForTheNextStart) {
  std::string sent = BuyRoseWhileHerMailBoxIsHeld();
  EXPECT_GE(heldFor, 12.0);
  EXPECT_TRUE(SawInOrder(sent, {kSold, kAnyKeyPrompt, kCounterPrompt})) << sent;
  EXPECT_EQ(Occurrences(sent, Ansi(kCounterPrompt)), 2u);  // before B, after the sale
  EXPECT_TRUE(NoErrorReport());
  EXPECT_TRUE(SysopSaw("Sysop: the hint of this sale waits for its lock"));
  EXPECT_TRUE(SysopSaw("cannot lock " + host.dataDir + "MAIL.2: another process has held it"));
  EXPECT_EQ(Record(1).moneyOnHand, "700");
  EXPECT_EQ(RecordsIn(2), 1u);
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_TRUE(host.Exists(Module("SALE.1")));

  Visit({"x", "E", "R", "*"});
  EXPECT_EQ(Mail(2), kHint);
  EXPECT_FALSE(host.Exists(Module("SALE.1")));
  EXPECT_EQ(Record(1).moneyOnHand, "700");
  EXPECT_EQ(RecordsIn(2), 1u);
  Visit({"x", "E", "R", "*"});
  EXPECT_EQ(Mail(2), kHint);
}

// The hint left waiting goes first when Bobby makes his next change in the
// same visit: a hand-over at the counter.
TEST_F(HeldLocks, AHintLeftWaitingGoesBeforeTheNextChangeOfTheSameVisit) {
  host.Write(Flirt(1), DeliveryText("2", "Alice", "1", "2", kRose));
  LockHolder other(host.dataDir + "MAIL.2.LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {"x", "E", "B", "a", "l", "i", "\r", "Y", "2", "Y"},
                           {"k", "T", "1", " ", " ", "R", "*"});
  EXPECT_TRUE(SawInOrder(sent, {kSold, kCounterPrompt, kRose})) << sent;
  EXPECT_EQ(Mail(2), kHint + kRoseReply);
  EXPECT_FALSE(host.Exists(Module("SALE.1")));
  EXPECT_FALSE(host.Exists(Module("HANDED.1")));
  EXPECT_EQ(Record(1).moneyOnHand, "700");
  EXPECT_EQ(Marker(1, ShopMarker::kPopularity), '6');
}

// The talk: the caller's own delivery file held, nothing is handed over;
// Glitch says so and the counter comes back. The next talk gives the rose
// once.
TEST_F(HeldLocks, ADeliveryFileHeldStopsTheTalkBeforeAnythingIsHandedOver) {
  std::string waiting = DeliveryText("2", "Alice", "1", "2", kRose);
  host.Write(Flirt(1), waiting);
  LockHolder other(Flirt(1) + ".LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {"x", "E", "T"}, {"k", "T", "1", " ", " ", "R", "*"});
  EXPECT_GE(heldFor, 12.0);
  EXPECT_TRUE(SawInOrder(sent, {kTryAgain, kAnyKeyPrompt, kCounterPrompt, kRose})) << sent;
  EXPECT_FALSE(SawInOrder(sent, {kRose, kTryAgain}));
  EXPECT_EQ(Occurrences(sent, Ansi(kRose)), 1u);
  EXPECT_TRUE(NoErrorReport());
  EXPECT_TRUE(SysopSaw("Sysop: the talk ended early"));
  EXPECT_EQ(Mail(2), kRoseReply);
  EXPECT_EQ(Marker(1, ShopMarker::kPopularity), '6');
  EXPECT_FALSE(host.Exists(Flirt(1)));
}

// A hand-over's reply: the rose is accepted and given, the popularity with
// it, and the talk ends there; the brick waits for the next talk, which
// first mails the rose's reply. Each reply goes once.
TEST_F(HeldLocks, AMailBoxHeldForAReplyEndsTheTalkWithTheGiftGiven) {
  host.Write(Flirt(1), DeliveryText("2", "Alice", "1", "2", kRose) +
                           DeliveryText("3", "Carl", "2", "1", kBrick));
  LockHolder other(host.dataDir + "MAIL.2.LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {"x", "E", "T", "1"}, {"k", "T", " ", " ", "R", "*"});
  EXPECT_TRUE(SawInOrder(sent, {kRose, kTryAgain, kAnyKeyPrompt, kCounterPrompt, kBrick})) << sent;
  EXPECT_FALSE(SawInOrder(sent, {kBrick, kTryAgain}));
  EXPECT_EQ(Occurrences(sent, Ansi(kRose)), 1u);
  EXPECT_TRUE(NoErrorReport());
  EXPECT_TRUE(SysopSaw("Sysop: the reply or the news of this hand-over waits for its lock"));
  EXPECT_EQ(Mail(2), kRoseReply);
  EXPECT_EQ(Mail(3), "`#Glitch hit Bobby`# in the head with the brick you bought.\r\n\r\n");
  EXPECT_EQ(Marker(1, ShopMarker::kPopularity), '5');  // +1 for the rose, -1 for the brick
  EXPECT_FALSE(host.Exists(Flirt(1)));
  EXPECT_FALSE(host.Exists(Module("HANDED.1")));
}

// An invitation's answer with the news held: the caller goes to the room and
// gains the experience, the inviter is mailed, and the news line goes once,
// at the next start.
TEST_F(HeldLocks, TheNewsHeldForAnInvitationsAnswerLeavesOnlyTheNewsLine) {
  host.Write(Flirt(1), DeliveryText("2", "Alice", "3", "G",
                                    "`3Alice`3 invites you to a night of FUN in her room."));
  LockHolder other(host.dataDir + "NEWS.TXT.LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {"x", "E", "T", "1"}, {"k", "R", "*"});
  EXPECT_TRUE(SawInOrder(
      sent, {"`2(You gained 450 experience).", kTryAgain, kAnyKeyPrompt, kCounterPrompt}))
      << sent;
  EXPECT_TRUE(NoErrorReport());
  EXPECT_EQ(Record(1).experience, "950");
  EXPECT_EQ(SplitLines(Mail(2))[0],
            "`3You awoke in the night to find Bobby`3 sliding into bed with");
  std::string mail = Mail(2);
  EXPECT_FALSE(host.Exists(host.dataDir + "NEWS.TXT"));
  EXPECT_TRUE(host.Exists(Module("HANDED.1")));

  Visit({"x", "E", "R", "*"});
  const std::string line =
      "`@!!! `!Bobby`3 got laid by `!Alice`3 today.\r\n" + kNewsSeparator + "\r\n";
  EXPECT_EQ(News(), line);
  EXPECT_EQ(Mail(2), mail);
  EXPECT_EQ(Record(1).experience, "950");
  EXPECT_FALSE(host.Exists(Module("HANDED.1")));
  Visit({"x", "E", "R", "*"});
  EXPECT_EQ(News(), line);
}

// An invitation sent while the invited player's delivery file is held:
// nothing is left and the popularity is kept; once the lock is free, the
// invitation goes and spends it.
TEST_F(HeldLocks, ADeliveryFileHeldTurnsAnInvitationAwayWithThePopularityKept) {
  WriteBobby('9');
  LockHolder other(Flirt(2) + ".LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {"x", "E", "G", "Y", "a", "l", "i", "\r", "Y"},
                           {"G", "Y", "a", "l", "i", "\r", "Y", "R", "*"});
  EXPECT_TRUE(SawInOrder(sent, {kNoOrders, kCounterPrompt, "`9Okay... when Alice"})) << sent;
  EXPECT_TRUE(NoErrorReport());
  EXPECT_TRUE(SysopSaw("Sysop: an invitation could not be left in "))
      << ::testing::PrintToString(sysop);
  EXPECT_TRUE(SysopSaw("cannot lock " + Flirt(2) + ": another process has held it"));
  EXPECT_EQ(RecordsIn(2), 1u);
  EXPECT_EQ(Marker(1, ShopMarker::kPopularity), '0');
  EXPECT_EQ(Mail(2),
            "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's VERY "
            "important...\r\n    \r\n");
}

// The spinning door with the news held: it does not turn and gives
// nothing; once the lock is free it does, once.
TEST_F(HeldLocks, TheNewsHeldKeepsTheSpinningDoorFromTurning) {
  WriteBobby('5', '9');
  host.Write(Module("INVENTS.DAT"), "1\r\nthe Self-Stirring Spoon\r\n");
  LockHolder other(host.dataDir + "NEWS.TXT.LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {"x", "E", "E"}, {"E", "k", "R", "*"});
  EXPECT_TRUE(SawInOrder(sent, {kTryAgain, kCounterPrompt, "`9You step into the spiral door"}))
      << sent;
  EXPECT_EQ(Occurrences(sent, Ansi("`9You step into the spiral door")), 1u);
  EXPECT_TRUE(SysopSaw("Sysop: the spinning door did not turn"));
  EXPECT_EQ(News(),
            "`%Bobby`7 invented `%the Self-Stirring Spoon`7 today!\r\n" + kNewsSeparator + "\r\n");
  EXPECT_EQ(Record(1).moneyOnHand, "1900");  // 1000 + 3 x 300 at level 3
  EXPECT_EQ(Record(1).experience, "800");    // 500 + 2 x 150
  EXPECT_EQ(Marker(1, ShopMarker::kIntelligence), '0');
}

// A player's record held by another process: the visit is turned away at
// once with Glitch's words and writes nothing, and it leaves what the last
// visit owes alone; the next visit that holds the record finishes it once.
TEST_F(HeldLocks, ARecordHeldTurnsTheVisitAwayAndLeavesTheLastVisitsStepAlone) {
  BuyRoseWhileHerMailBoxIsHeld();
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  {
    LockHolder other(Module("INSIDE.1.LCK"));
    ASSERT_TRUE(other.held());
    std::string sent = Visit({"x"});
    EXPECT_TRUE(SawInOrder(sent, {"`9Glitch squints at you, then at the door.", kAnyKeyPrompt}))
        << sent;
    EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT"), players);
    EXPECT_TRUE(host.Exists(Module("SALE.1")));
    EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  }
  Visit({"x", "E", "R", "*"});
  EXPECT_EQ(Mail(2), kHint);
  EXPECT_FALSE(host.Exists(Module("SALE.1")));
  EXPECT_EQ(Record(1).moneyOnHand, "700");
}

// At the start, what the last visit owes needs a lock that another process
// holds, and whether the sale was made cannot be told without it: the
// caller is told to come back, nothing is written, and the next start
// finishes the sale once.
TEST_F(HeldLocks, AStartThatCannotTellWhetherTheLastSaleWasMadeTurnsTheCallerAway) {
  BuyRoseWhileHerMailBoxIsHeld();
  std::string players = host.Read(host.dataDir + "PLAYERS.DAT");
  std::string timeLeft = host.Read(host.hostDir + "TimeLeft.0");
  LockHolder other(Flirt(2) + ".LCK");
  ASSERT_TRUE(other.held());
  std::string sent = Visit(other, {}, {"x"});
  EXPECT_GE(heldFor, 12.0);
  EXPECT_TRUE(SawInOrder(sent, {kTryAgain, kAnyKeyPrompt})) << sent;
  EXPECT_FALSE(SawInOrder(sent, {"Welcome to the shop"}));
  EXPECT_TRUE(NoErrorReport());
  EXPECT_TRUE(SysopSaw("Sysop: what Bobby's last visit left could not be finished yet."));
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT"), players);
  EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), timeLeft);
  EXPECT_TRUE(host.Exists(Module("SALE.1")));

  Visit({"x", "E", "R", "*"});
  EXPECT_EQ(Mail(2), kHint);
  EXPECT_FALSE(host.Exists(Module("SALE.1")));
  EXPECT_EQ(Record(1).moneyOnHand, "700");
  EXPECT_EQ(RecordsIn(2), 1u);
}

// A hang-up while a step waits for a lock ends the visit at once, as any
// lost line does: never Glitch's words, never an error report, the record
// saved as the steps made left it, and what they left finished once at the
// next start.
struct HangUpCase {
  const char* label;
  std::string lockFile;  // relative to the fixture's root
  std::vector<std::string> keys;
  char popularityBefore;
  char popularity;    // on the disk after the visit
  std::string reply;  // in Alice's mail box after the next start
};
std::string Label(const HangUpCase& c) { return NamePart(c.label); }
void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.label; }

class HangUpWhileHeld : public HeldLocks, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(HangUpWhileHeld, EndsTheVisitWithoutGlitchsWords) {
  const HangUpCase& c = GetParam();
  WriteBobby(c.popularityBefore);
  host.Write(Flirt(1), DeliveryText("2", "Alice", "1", "2", kRose));
  LockHolder other(host.RootDir() + c.lockFile);
  ASSERT_TRUE(other.held());
  {
    VisitRun run(host);  // its process ends with the block
    for (const std::string& key : c.keys) run.world.Caller(key);
    run.world.After(1).DropCarrier();
    double start = run.world.clock.Monotonic();
    EXPECT_EQ(run.Run(), 0);
    EXPECT_LT(run.world.clock.Monotonic() - start, kLockWaitSeconds);
    // Nor on the sysop's screen, where the caller's text is mirrored.
    EXPECT_EQ(Occurrences(run.Sent() + run.ScreenText(), "jammed"), 0u) << run.ScreenText();
    sysop = run.visit.line.localReport;
  }
  EXPECT_TRUE(NoErrorReport());
  EXPECT_FALSE(SysopSaw("Sysop:")) << ::testing::PrintToString(sysop);
  EXPECT_EQ(Marker(1, ShopMarker::kPopularity), c.popularity);
  EXPECT_EQ(Record(1).statusFlags[12], ' ');  // saved on the way out
  other.Release();

  Visit({"x", "E", "R", "*"});
  EXPECT_EQ(Mail(2), c.reply);
  EXPECT_FALSE(host.Exists(Module("HANDED.1")));
}

INSTANTIATE_TEST_SUITE_P(
    , HangUpWhileHeld,
    ::testing::Values(HangUpCase{"talk", "module/FLIRT.1.LCK", {"x", "E", "T"}, '5', '5', ""},
                      HangUpCase{
                          "reply", "data/MAIL.2.LCK", {"x", "E", "T", "1"}, '5', '6', kRoseReply},
                      HangUpCase{"invitation",
                                 "module/FLIRT.2.LCK",
                                 {"x", "E", "G", "Y", "a", "l", "i", "\r", "Y"},
                                 '9',
                                 '9',
                                 ""}),
    CaseName<HangUpCase>);

}  // namespace
}  // namespace wmbls
