/*
 * Runs whole talks at the counter against the files of a test host. A test writes the caller's
 * delivery file, queues the caller's keys, calls VisitCounter, and then compares the text sent,
 * the senders' mail, the popularity and what is left of the file. The keys have to be queued
 * before the call, in the order the prompts read them: a romantic gift takes an answer and a key
 * for the pause, a nasty one only the pause. Host and rig last for one test, so a second talk in
 * it goes on from the first one's popularity, files and output.
 */
#include <gtest/gtest.h>

#include "gamedata/delivery_scan.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "session/visit_end.h"
#include "shop/commands.h"
#include "terminal/colour_text.h"
#include "testing/platform/case_names.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

// Bobby (record 1) at the counter, with deliveries from Alice (2) and Carl (3).
class CounterTest : public ::testing::Test {
 protected:
  // The body runs once host and rig are both built, although they are declared further down.
  CounterTest() { EnterShop(run); }

  // The number is the caller's record number, while the mail boxes below go by the sender's.
  std::string DeliveryFile() const { return host.moduleDir + "FLIRT.1"; }
  void Deliver(const std::string& text) { host.Write(DeliveryFile(), text); }
  std::string Mail(int box) const {
    return host.Read(host.dataDir + "MAIL." + std::to_string(box));
  }
  // Reads the caller's copy in memory. Tests about what has reached the disk parse the bytes of
  // the player file instead.
  int Popularity() const { return MarkerValue(run.visit.caller.player, ShopMarker::kPopularity); }
  // Changes only the copy in memory; the value reaches the disk with the record that a hand-over
  // writes.
  void SetPopularity(int value) {
    SetMarkerValue(run.visit.caller.player, ShopMarker::kPopularity, value);
  }
  // The output holds converted colours, so the text is converted in the same way before it is
  // searched for.
  size_t TimesShown(const std::string& colourText) const {
    std::string shown = ConvertColourCodes(colourText);
    size_t count = 0;
    for (size_t at = run.Sent().find(shown); at != std::string::npos;
         at = run.Sent().find(shown, at + 1))
      ++count;
    return count;
  }

  // Must stay above the rig, which is constructed from it.
  HostFixture host;
  ShopRig run{host};
};

// Printed once for each delivery shown, so counting it counts the deliveries.
const std::string kAtTheCounter = "`9You step up to the counter to talk to glitch.";
const std::string kRose = "`3Glitch carefully hands you a red rose, left for you by Alice`3.";
const std::string kBrick = "`2Glitch throws a brick at you and says that it's a gift from Carl`2.";

// A romantic gift (kind 1) from Alice is answered with a key; a nasty one
// (kind 2) from Carl simply arrives.
struct GiftCase {
  // The key is empty for a nasty gift, which asks nothing. The reply is the mail's first line
  // without its line ends.
  std::string kind, item, key, reply;
  int popularity;  // from 5
};

// Gives each case its own name: kind 1, item 2, key 2 becomes "RomanticItem2Refused", and kind 2,
// item 3 becomes "NastyItem3".
std::string Label(const GiftCase& c) {
  return std::string(c.kind == "1" ? "Romantic" : "Nasty") + "Item" + c.item +
         (c.key == "1"   ? "Accepted"
          : c.key == "2" ? "Refused"
                         : "");
}
// googletest finds this overload by the argument's type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const GiftCase& c, std::ostream* os) { *os << Label(c); }

class GiftTest : public CounterTest, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(GiftTest, RepliesToTheSenderAndMovesPopularity) {
  const GiftCase& c = GetParam();
  bool romantic = c.kind == "1";
  SetPopularity(5);
  Deliver(romantic ? DeliveryText("2", "Alice", "1", c.item, kRose)
                   : DeliveryText("3", "Carl", "2", c.item, kBrick));
  if (romantic) run.world.Key(c.key);
  // Answers the pause that closes the screen. A nasty gift gets this key alone, so a question put
  // by mistake would use it up.
  run.world.Key(" ");

  VisitCounter(run.shop);

  // Comparing with `romantic` tests both ways: the question must appear for a romantic gift and
  // must be absent for a nasty one.
  EXPECT_EQ(CallerSaw(run,
                      "`6  (`#1`6) `3Happily accept the gift\r\n"
                      "`6  (`#2`6) `3Tell Glitch you don't want it\r\n\r\n"
                      "`6    ---> `5"),
            romantic);
  // The whole box is compared, so a second reply or a missing empty line fails too.
  EXPECT_EQ(Mail(romantic ? 2 : 3), c.reply + "\r\n\r\n");
  EXPECT_EQ(Popularity(), c.popularity);
  EXPECT_FALSE(host.Exists(DeliveryFile()));
  EXPECT_TRUE(run.world.ScriptDone());
}

// Four items with three outcomes make twelve cases, one for each text in the reply tables of
// counter.cc; a text changed there must be changed here. From 5, accepting gives 6, refusing
// leaves 5 and a nasty gift gives 4.
INSTANTIATE_TEST_SUITE_P(
    EveryItem, GiftTest,
    ::testing::Values(
        GiftCase{"1", "1", "1", "`0Bobby`0 was very happy to get the card you sent.", 6},
        GiftCase{"1", "2", "1", "`0Bobby`0 promptly put the rose you sent in water.", 6},
        GiftCase{"1", "3", "1", "`0Bobby`0 was overjoyed to get the balloon you sent.", 6},
        GiftCase{"1", "4", "1", "`0Bobby`0 smiled and kept the dozen roses you sent.", 6},
        GiftCase{"1", "1", "2", "`0Bobby`0 told Glitch to destroy the card you bought...", 5},
        GiftCase{"1", "2", "2", "`0Bobby`0 didn't want the rose you bought.", 5},
        GiftCase{"1", "3", "2", "`0Bobby`0 crushed the balloon and just laughed at you.", 5},
        GiftCase{"1", "4", "2", "`0Bobby`0 stomped all over the roses then threw away the remains.",
                 5},
        GiftCase{"2", "1", "", "`#Glitch hit Bobby`# in the head with the brick you bought.", 4},
        GiftCase{"2", "2", "", "`#Laughing, Glitch gave Bobby`# the Adult Diapers you bought.", 4},
        GiftCase{"2", "3", "", "`#Bobby`# wasn't very happy to get your dead flower gift.", 4},
        GiftCase{"2", "4", "", "`#Your stink bomb gift had quite an effect on Bobby`#.", 4}),
    CaseName<GiftCase>);

TEST_F(CounterTest, ADeliveryShowsItsMessageOnAScreenOfItsOwn) {
  Deliver(DeliveryText("2", "Alice", "1", "2", kRose));
  run.world.Key("1").Key(" ");
  VisitCounter(run.shop);
  EXPECT_TRUE(CallerSaw(run, "\x1b[2J"));
  EXPECT_TRUE(CallerSaw(run, "\r\n" + kAtTheCounter + "\r\n" + kRose + "\r\n\r\n"));
  // A gift has no closing text of its own, so just two line ends stand between the answer and the
  // pause line.
  EXPECT_TRUE(CallerSaw(run, "\r\n\r\n" + std::string(24, ' ') + "`%\xAE"));
}

// The marker is a single digit: 9 + 1 is held at 9 and 0 - 1 at 0. The first talk removes its
// file, so the second starts with Carl's brick alone.
TEST_F(CounterTest, PopularityStaysWithinNoughtAndNine) {
  SetPopularity(9);
  Deliver(DeliveryText("2", "Alice", "1", "1", kRose));
  run.world.Key("1").Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(Popularity(), 9);

  SetPopularity(0);
  Deliver(DeliveryText("3", "Carl", "2", "1", kBrick));
  run.world.Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(Popularity(), 0);
}

TEST_F(CounterTest, KeysOtherThanOneOrTwoAreEchoedAndIgnored) {
  Deliver(DeliveryText("2", "Alice", "1", "2", kRose));
  // "x" and "3" leave the question open, "2" refuses the rose, and the blank is left for the
  // pause.
  run.world.Key("x").Key("3").Key("2").Key(" ");
  VisitCounter(run.shop);
  EXPECT_TRUE(CallerSaw(run, "`6    ---> `5x3"));
  EXPECT_EQ(Mail(2), "`0Bobby`0 didn't want the rose you bought.\r\n\r\n");
}

// An item of "G" is taken as item 0, for which there is no reply text; looking one up would index
// the tables at -1.
TEST_F(CounterTest, AGiftWithoutAnItemNumberMailsNothingButStillMovesPopularity) {
  SetPopularity(5);
  Deliver(DeliveryText("2", "Alice", "1", "G", kRose) +
          DeliveryText("3", "Carl", "2", "G", kBrick));
  run.world.Key("1").Key(" ").Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(TimesShown(kAtTheCounter), 2u);
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.3"));
  EXPECT_EQ(Popularity(), 5);  // one up for the accepted gift, one down for the nasty one
}

// The first five records have all their lines but a value that is not accepted, so they are passed
// over without counting as damage. The sysop's report therefore stays empty, unlike with a torn
// record.
TEST_F(CounterTest, BadRecordsAreSkippedSilently) {
  Deliver(DeliveryText("0", "Nobody", "2", "1", "sender zero") +
          DeliveryText("1000", "Nobody", "2", "1", "sender 1000") +
          DeliveryText("3", "Carl", "4", "1", "kind four") +
          DeliveryText("3", "Carl", "2", "5", "item five") +
          DeliveryText("3", "Carl", "2", "g", "item lower-case g") +
          DeliveryText("3", "Carl", "2", "1", kBrick));
  // One key is enough because only Carl's brick gets a screen.
  run.world.Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(TimesShown(kAtTheCounter), 1u);
  EXPECT_TRUE(CallerSaw(run, kBrick));
  for (const char* message : {"sender zero", "sender 1000", "kind four", "item five", "lower-case"})
    EXPECT_FALSE(CallerSaw(run, message)) << message;
  EXPECT_EQ(Mail(3), "`#Glitch hit Bobby`# in the head with the brick you bought.\r\n\r\n");
  EXPECT_TRUE(run.visit.line.localReport.empty());
  // Where a reply would land if sender 0 or 1000 were moved to the nearest number in range.
  for (int box : {1, 999}) EXPECT_FALSE(host.Exists(host.dataDir + "MAIL." + std::to_string(box)));
  EXPECT_FALSE(host.Exists(DeliveryFile()));
  EXPECT_TRUE(run.world.ScriptDone());
}

TEST_F(CounterTest, ARecordCutShortAtTheEndIsDropped) {
  // The second record has its sender, name, kind and item but no message line, so four of five
  // lines.
  Deliver(DeliveryText("3", "Carl", "2", "1", kBrick) + "2\r\nAlice\r\n1\r\n2\r\n");
  run.world.Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(TimesShown(kAtTheCounter), 1u);
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_FALSE(host.Exists(DeliveryFile()));
  EXPECT_TRUE(run.world.ScriptDone());
}

// A record torn by a failed write, with the next sender's record glued to
// it: only the torn one is lost, and the sysop hears of it.
TEST_F(CounterTest, ATornRecordCostsOnlyItselfAndTheSysopIsTold) {
  Deliver(DeliveryText("3", "Carl", "2", "1", kBrick) + "2\r\nAli" +
          DeliveryText("2", "Alice", "1", "2", kRose));
  run.world.Key(" ").Key("1").Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(TimesShown(kAtTheCounter), 2u);
  EXPECT_TRUE(CallerSaw(run, kRose));
  EXPECT_EQ(Mail(2), "`0Bobby`0 promptly put the rose you sent in water.\r\n\r\n");
  ASSERT_EQ(run.visit.line.localReport.size(), 1u);
  EXPECT_EQ(run.visit.line.localReport[0],
            "Sysop: broken delivery in " + host.moduleDir + "FLIRT.1, lines 6 to 7 dropped.");
  EXPECT_FALSE(host.Exists(DeliveryFile()));
  EXPECT_TRUE(run.world.ScriptDone());
}

TEST_F(CounterTest, DeliveriesAreHandedOverInTheOrderTheyWereWritten) {
  Deliver(DeliveryText("3", "Carl", "2", "1", kBrick) +
          DeliveryText("2", "Alice", "1", "2", kRose));
  run.world.Key(" ").Key("1").Key(" ");
  VisitCounter(run.shop);
  size_t brick = run.Sent().find(ConvertColourCodes(kBrick));
  size_t rose = run.Sent().find(ConvertColourCodes(kRose));
  // Both must be found before they are compared: npos is the largest value, so a missing rose
  // would pass as coming later.
  ASSERT_NE(brick, std::string::npos);
  ASSERT_NE(rose, std::string::npos);
  EXPECT_LT(brick, rose);
}

TEST_F(CounterTest, WithNoDeliveriesNothingIsShownAndNoFileIsLeft) {
  VisitCounter(run.shop);
  EXPECT_TRUE(run.Sent().empty());
  EXPECT_FALSE(host.Exists(DeliveryFile()));

  // An empty file holds no record to hand over but is removed all the same.
  Deliver("");
  VisitCounter(run.shop);
  EXPECT_FALSE(host.Exists(DeliveryFile()));
}

TEST_F(CounterTest, ADeliveryAppendedDuringTheTalkWaitsForTheNextTalk) {
  Deliver(DeliveryText("2", "Alice", "1", "2", kRose));
  std::string arriving = DeliveryText("3", "Carl", "2", "1", kBrick);
  bool atThePrompt = false;
  // Another node: its own disk, appending the way every sender does.
  std::unique_ptr<Disk> otherNode = MakeSystemDisk(host.hostDir);
  // The step runs while the question waits for its key, after the talk has read its snapshot. The
  // append goes through the file's lock, so the talk must not be holding that lock while it waits.
  run.world
      .Do([&] {
        atThePrompt = CallerSaw(run, "`6    ---> `5");
        otherNode->AppendLocked(DeliveryFile(), arriving);
      })
      .Key("1")
      .Key(" ");

  VisitCounter(run.shop);

  EXPECT_TRUE(atThePrompt);
  EXPECT_FALSE(CallerSaw(run, kBrick));
  // Only the bytes of the snapshot are taken out, so exactly the record that arrived later
  // remains.
  EXPECT_EQ(host.Read(DeliveryFile()), arriving);

  // Without this the rose from the first talk would still be in the output, and the check that it
  // is not shown again would fail.
  run.world.serial.sent.clear();
  run.world.Key(" ");
  VisitCounter(run.shop);
  EXPECT_TRUE(CallerSaw(run, kBrick));
  EXPECT_FALSE(CallerSaw(run, kRose));
  EXPECT_FALSE(host.Exists(DeliveryFile()));
}

// A line that drops during the talk leaves what was handed over marked
// in the file and the rest waiting: the next talk gives only the rest.
TEST_F(CounterTest, AHangUpDuringTheTalkLeavesOnlyTheGiftsNotYetGiven) {
  SetPopularity(2);
  std::string rose = DeliveryText("2", "Alice", "1", "2", kRose);
  Deliver(rose + rose + rose);
  run.world.Key("1").Key(" ").Key("1").Key(" ").DropCarrier();

  // The exception leaves VisitCounter before the tidying at its end, which is why the marked
  // records are still in the file.
  EXPECT_THROW(VisitCounter(run.shop), CarrierLost);

  const std::string reply = "`0Bobby`0 promptly put the rose you sent in water.\r\n\r\n";
  EXPECT_EQ(Mail(2), reply + reply);
  // Read from the disk: 2 and two accepted roses make 4. The third rose, given in the next visit,
  // makes it 5.
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moduleArea[17], '4');
  DeliveryScan left = ScanDeliveries(host.Read(DeliveryFile()));
  EXPECT_EQ(left.deliveries.size(), 1u);
  EXPECT_EQ(left.handed.size(), 2u);
  EXPECT_TRUE(left.damage.empty());

  // A new rig on the same host stands for the caller's next visit: it knows only what the first
  // one left on the disk.
  ShopRig next(host);
  EnterShop(next);
  next.world.Key("1").Key(" ");
  VisitCounter(next.shop);
  EXPECT_EQ(MarkerValue(next.visit.caller.player, ShopMarker::kPopularity), 5);
  EXPECT_EQ(ParsePlayerRecord(host.PlayerBytes(1)).moduleArea[17], '5');
  EXPECT_EQ(Mail(2), reply + reply + reply);
  EXPECT_FALSE(host.Exists(DeliveryFile()));
  EXPECT_TRUE(next.world.ScriptDone());
}

// What the talk gives is on the disk before the caller is told the
// outcome: the mark in the file, the reply, the record.
TEST_F(CounterTest, EachGiftIsGivenOnTheDiskBeforeTheNextScreen) {
  SetPopularity(5);
  Deliver(DeliveryText("2", "Alice", "1", "2", kRose));
  std::string mail, file;
  char popularity = ' ';
  // Runs after the answer, when the pause asks for its key, and so captures the files before the
  // talk goes on to tidy them away.
  run.world.Key("1").Do([&] {
    mail = Mail(2);
    file = host.Read(DeliveryFile());
    popularity = ParsePlayerRecord(host.PlayerBytes(1)).moduleArea[17];
  });
  run.world.Key(" ");
  VisitCounter(run.shop);
  EXPECT_EQ(mail, "`0Bobby`0 promptly put the rose you sent in water.\r\n\r\n");
  // Handing over changes the kind from "1" to "0" and nothing else. The record keeps its length,
  // so the snapshot's size still marks where later records begin.
  EXPECT_EQ(file, DeliveryText("2", "Alice", "0", "2", kRose));
  EXPECT_EQ(popularity, '6');
  EXPECT_FALSE(host.Exists(host.moduleDir + "HANDED.1"));
}

}  // namespace
}  // namespace wmbls
