// The machine dies before each write of a whole visit in turn: the visit in
// which Bobby buys Alice a rose, and the one in which Glitch hands Bobby
// what others left for him. After every death the files hold whole
// records, and once Bobby has called again the gift is paid for exactly
// when it was delivered, each delivery is given exactly once, and the next
// visits run as usual.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "common/text.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/player_file.h"
#include "terminal/colour_text.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_fixture.h"
#include "testing/platform/dead_process.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

struct Death {
  std::string write;  // the write the machine died before
  bool delivered = false, paid = false, pending = false;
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

// The file a death cut a placed append to short, after its note and before
// its data: its lock file still points at the data. Empty for every other
// death.
std::string Placing(const std::string& write) {
  const std::string died = "died before Append ";
  return write.compare(0, died.size(), died) == 0 ? write.substr(died.size()) : "";
}

// Every file the visit may leave half done, read as the next visit reads it.
// A lock file holds bytes only while a placed append is under way: after a
// death in the middle of the one to `placing`.
void ExpectWholeFiles(HostFixture& host, const std::string& when, const std::string& placing = "") {
  std::string flirt = host.moduleDir + "FLIRT.2";
  if (host.Exists(flirt)) {
    EXPECT_TRUE(ScanDeliveries(host.Read(flirt)).damage.empty()) << when;
  }
  EXPECT_EQ(host.Read(host.dataDir + "PLAYERS.DAT").size() % kPlayerRecordLength, 0u) << when;
  for (const std::string& dir : {host.hostDir, host.dataDir, host.moduleDir}) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << when << ": " << name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".LCK" &&
          entry.path().string() != placing + ".LCK") {
        EXPECT_EQ(fs::file_size(entry.path()), 0u) << when << ": " << name;
      }
    }
  }
}

TEST(CrashSweep, AVisitThatDiesBeforeAnyOfItsWritesIsChargedExactlyForWhatItDelivered) {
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
    ExpectWholeFiles(host, when, Placing(death.write));
    std::string flirt = host.moduleDir + "FLIRT.2";
    death.delivered = host.Exists(flirt) && ScanDeliveries(host.Read(flirt)).deliveries.size() == 1;
    death.paid = ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand == "700";
    death.pending = host.Exists(host.moduleDir + "SALE.1");
    deaths.push_back(death);
    EXPECT_FALSE(death.paid && !death.delivered) << when << ": paid for, not delivered";
    EXPECT_FALSE(death.delivered && !death.paid && !death.pending)
        << when << ": delivered, not paid for, no sale pending";

    // The next visit of each: Bobby gets in (the dead visit's lock went
    // with it), which settles the sale, and leaves; Alice is handed what
    // was delivered.
    VisitRun bobby(host);
    bobby.world.Caller("x").Caller("*");
    bobby.Run();
    EXPECT_TRUE(bobby.visit.line.localReport.empty()) << when << ": " << bobby.visit.lastError;
    EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand == "700", death.delivered)
        << when << ": paid for exactly when delivered";
    EXPECT_FALSE(host.Exists(host.moduleDir + "SALE.1")) << when;
    host.WriteModem("Alice Smith");
    VisitRun alice(host);
    KeyLog aliceKeys(alice);
    aliceKeys.Type({"x", "E", "T", "1", " ", " ", "R", "*"});
    alice.Run();
    EXPECT_TRUE(alice.visit.line.localReport.empty()) << when << ": " << alice.visit.lastError;
    EXPECT_EQ(alice.Sent().find(ConvertColourCodes("`3Glitch carefully hands you a red rose")) !=
                  std::string::npos,
              death.delivered)
        << when;
    ExpectWholeFiles(host, when + ", after the next visits");
  }
  // The one step where a death leaves the gift delivered but not yet paid
  // (between the delivery and the save that follows it at once) is the one
  // the next start settles.
  size_t unpaid = 0;
  for (size_t i = 0; i < deaths.size(); ++i) {
    std::cout << "died before write " << i + 1 << " (" << deaths[i].write
              << "): " << (deaths[i].delivered ? "delivered" : "not delivered") << ", "
              << (deaths[i].paid ? "paid" : "not paid")
              << (deaths[i].pending ? ", sale pending" : "") << "\n";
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

// Every buyer's hint is alike, so another buyer's hint mailed to Alice
// after Bobby's visit died must not be taken for his: Carl's node sells
// Alice a rose meanwhile, and after Bobby's next start Alice has one hint
// for each gift left for her, whichever write the machine died before. A
// death between the sale noting the hint's place in MAIL.2 and the hint
// leaves the hint pointed at in MAIL.2.LCK: Carl's sale puts it at that
// place before its own.
TEST(CrashSweep, AHintIsMailedOnceThoughAnotherBuyersHintFollowsTheDeath) {
  const std::string hint =
      "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...\r\n    \r\n";
  size_t deaths = 0;
  bool placeTaken = false;
  for (size_t n = 1;; ++n) {
    ASSERT_LT(n, 100u) << "the visit never ends";
    HostFixture host;
    host.WritePlayers(
        {MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5), MakePlayer("Carl", "M", 7)});
    Death death;
    if (!DieBeforeWrite(host, n, death)) break;
    ++deaths;
    std::string when = "died before write " + std::to_string(n) + ", " + death.write;
    std::string mail = host.dataDir + "MAIL.2";
    placeTaken = placeTaken || death.write == "died before Append " + mail;

    host.WriteModem("Carl Kent");
    VisitRun carl(host);
    KeyLog carlKeys(carl);
    carlKeys.Type({"x", "E", "B", "a", "l", "i", "\r", "Y", "2", "Y", "k", "R", "*"});
    carl.Run();
    EXPECT_TRUE(carl.visit.line.localReport.empty()) << when << ": " << carl.visit.lastError;
    host.WriteModem("Bob Jones");
    VisitRun bobby(host);
    bobby.world.Caller("x").Caller("*");
    bobby.Run();
    EXPECT_TRUE(bobby.visit.line.localReport.empty()) << when << ": " << bobby.visit.lastError;

    std::string flirt = host.moduleDir + "FLIRT.2";
    size_t gifts = host.Exists(flirt) ? ScanDeliveries(host.Read(flirt)).deliveries.size() : 0;
    EXPECT_GE(gifts, 1u) << when << ": Carl's rose";
    std::string mails = host.Exists(mail) ? host.Read(mail) : std::string();
    size_t hints = 0;
    for (size_t at = mails.find(hint); at != std::string::npos; at = mails.find(hint, at + 1))
      ++hints;
    EXPECT_EQ(hints, gifts) << when << ": one hint for each gift";
    EXPECT_EQ(mails.size(), hints * hint.size()) << when << ": nothing but whole hints";
    ExpectWholeFiles(host, when + ", after the next visits");
  }
  EXPECT_TRUE(placeTaken) << "no death between the note and the hint";
  EXPECT_GT(deaths, 4u);
}

// A visit killed while it wrote the note of a sale or a hand-over, or
// rewrote its deliveries, leaves that file's temporary beside it, and the
// file may never be written again: the player's next start removes it. A
// running process's and another player's are left alone.
TEST(CrashSweep, TheNextStartRemovesTheTemporaryFileOfANoteAKilledVisitWasWriting) {
  HostFixture host;
  host.WritePlayers({MakePlayer("Bobby", "M", 3), MakePlayer("Alice", "F", 5)});
  const pid_t dead = DeadProcess(), running = getppid();
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {TemporaryOfProcess("SALE.1", dead), true},
      {TemporaryOfProcess("HANDED.1", dead), true},
      {TemporaryOfProcess("FLIRT.1", dead), true},
      {TemporaryOfProcess("SALE.1", running), false},
      {TemporaryOfProcess("HANDED.1", running), false},
      {TemporaryOfProcess("SALE.2", dead), false},
      {TemporaryOfProcess("HANDED.2", dead), false},
      {TemporaryOfProcess("FLIRT.2", dead), false},
  };
  for (const auto& c : cases) host.Write(host.moduleDir + c.name, "WMBLS SALE\r\nrecord ");

  VisitRun bobby(host);
  bobby.world.Caller("x").Caller("*");
  bobby.Run();
  EXPECT_TRUE(bobby.visit.line.localReport.empty()) << bobby.visit.lastError;
  for (const auto& c : cases) EXPECT_EQ(host.Exists(host.moduleDir + c.name), !c.removed) << c.name;
}

// A visit killed while it wrote the time left back leaves the time-left
// file's temporary, and the next visits on the node may never write the
// time back (hung up, idle): the node's next start removes it, whichever
// way that visit ends. A running process's and another node's are left.
TEST(CrashSweep, TheNodesNextStartRemovesTheTimeLeftsTemporaryOfAKilledVisit) {
  for (bool hangUp : {true, false}) {
    HostFixture host;
    host.WritePlayers({MakePlayer("Bobby", "M", 3)});
    const std::string dead = TemporaryOfProcess("TimeLeft.0", DeadProcess());
    const std::string running = TemporaryOfProcess("TimeLeft.0", getppid());
    const std::string otherNode = TemporaryOfProcess("TimeLeft.1", DeadProcess());
    for (const std::string& name : {dead, running, otherNode})
      host.Write(host.hostDir + name, " 1");
    const std::string timeLeft = host.Read(host.hostDir + "TimeLeft.0");

    VisitRun bobby(host);
    if (hangUp) bobby.world.DropCarrier();
    bobby.Run();  // without a key the visit idles out
    const char* how = hangUp ? "hung up" : "idle";
    EXPECT_EQ(host.Read(host.hostDir + "TimeLeft.0"), timeLeft) << how << ": no time written";
    EXPECT_FALSE(host.Exists(host.hostDir + dead)) << how;
    EXPECT_TRUE(host.Exists(host.hostDir + running)) << how;
    EXPECT_TRUE(host.Exists(host.hostDir + otherNode)) << how;
  }
}

// What Dana, Carl and Alice left for Bobby, and the first line each one's
// hand-over writes, in the file it writes to.
struct Left {
  std::string record, file, given;
};
const std::vector<Left> kLeftForBobby = {
    {"4\r\nDana\r\n1\r\n1\r\n`3Glitch gives you a romantic card from Dana`3.\r\n", "MAIL.4",
     "`0Bobby`0 was very happy to get the card you sent."},
    {"3\r\nCarl\r\n2\r\n1\r\n`2Glitch throws a brick at you, from Carl`2.\r\n", "MAIL.3",
     "`#Glitch hit Bobby`# in the head with the brick you bought."},
    {"2\r\nAlice\r\n3\r\nG\r\n`3Alice`3 invites you to her room.\r\n", "MAIL.2",
     "`3You awoke in the night to find Bobby`3 sliding into bed with"},
    {"", "NEWS.TXT", "`@!!! `!Bobby`3 got laid by `!Alice`3 today."}};

size_t LinesIn(HostFixture& host, const std::string& file, const std::string& line) {
  std::string path = host.dataDir + file;
  if (!host.Exists(path)) return 0;
  std::vector<std::string> lines = SplitLines(host.Read(path));
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Bobby's visit to the counter: he accepts what asks for an answer.
void TalkToGlitch(KeyLog& keys) {
  keys.Type({"x", "E", "T"});
  for (int i = 0; i < 4; ++i) keys.Type({"1", " "});
  keys.Type({"R", "*"});
}

TEST(CrashSweep, AVisitThatDiesWhileGiftsAreHandedOverGivesEachOnce) {
  size_t deaths = 0;
  for (size_t n = 1;; ++n) {
    ASSERT_LT(n, 200u) << "the visit never ends";
    HostFixture host;
    // Bobby took today's survey (12-22) already, and is at popularity 2.
    PlayerRecord bobbyRecord = MakePlayer("Bobby", "M", 3);
    bobbyRecord.moduleArea[17] = '2';
    bobbyRecord.moduleArea[18] = '2';
    host.WritePlayers({bobbyRecord, MakePlayer("Alice", "F", 5), MakePlayer("Carl", "M", 7),
                       MakePlayer("Dana", "F", 4)});
    std::string left;
    for (const Left& l : kLeftForBobby) left += l.record;
    host.Write(host.moduleDir + "FLIRT.1", left);

    std::string when;
    {
      // The dead visit's lock goes with it.
      VisitRun dying(host);
      KeyLog keys(dying);
      TalkToGlitch(keys);
      dying.recorder.dieAtWrite = n;
      try {
        dying.Run();
        break;
      } catch (const MachineDied&) {
        when = dying.recorder.writes.back();
      }
    }
    ++deaths;
    ExpectWholeFiles(host, when, Placing(when));
    for (const Left& l : kLeftForBobby)
      EXPECT_LE(LinesIn(host, l.file, l.given), 1u) << when << ": " << l.given;

    VisitRun again(host);
    KeyLog keys(again);
    TalkToGlitch(keys);
    again.Run();
    EXPECT_TRUE(again.visit.line.localReport.empty()) << when << ": " << again.visit.lastError;
    for (const Left& l : kLeftForBobby)
      EXPECT_EQ(LinesIn(host, l.file, l.given), 1u) << when << ": " << l.given;
    PlayerRecord bobby = ParsePlayerRecord(host.PlayerBytes(1));
    EXPECT_EQ(bobby.moduleArea[17], '2') << when << ": the card up, the brick down";
    EXPECT_EQ(bobby.experience, "950") << when << ": 3 x 150 for the night";
    EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.1")) << when;
    EXPECT_FALSE(host.Exists(host.moduleDir + "HANDED.1")) << when;
    ExpectWholeFiles(host, when + ", after the next visit");
  }
  std::cout << deaths << " deaths while gifts were handed over, each given once\n";
  EXPECT_GT(deaths, 12u);
}

}  // namespace
}  // namespace wmbls
