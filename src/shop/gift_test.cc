// Buying a gift: the recipient, the two gift lists, the price, the day
// rule, the delivery and mail left for the recipient, and the runs.
#include <gtest/gtest.h>

#include "common/text.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "shop/commands.h"
#include "shop/location_loop.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {
namespace {

// In the mail box this text is followed by a line of four blanks, so the tests that read a MAIL
// file add that line and both line ends themselves.
const std::string kHint =
    "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...";
// Shown when the stored sex letters of caller and recipient are equal. They are compared as
// stored: Bobby "M" buying for Carl "M" gets this list, but for Eddy "m" he gets the other one.
const std::string kSameSexList =
    "      `9(`!1`9) A Brick\r\n"
    "      `9(`!2`9) Adult Diapers\r\n"
    "      `9(`!3`9) A Dead Flower\r\n"
    "      `9(`!4`9) A Stink Bomb\r\n"
    "      `9(`!0`9) Nothing (cancel)\r\n";

// Bobby (M, level 3) and four players to give to, two of them with their
// sex letter stored in lower case.
std::vector<PlayerRecord> Players(const std::string& bobbysMoney = "1000") {
  // The order fixes the record numbers that appear in the file names: Bobby is 1, Alice 2, Carl 3.
  // Only Bobby's money can be chosen; at level 3 a gift costs him 300.
  return {MakePlayer("Bobby", "M", 3, bobbysMoney), MakePlayer("Alice", "F", 5),
          MakePlayer("Carl", "M", 7), MakePlayer("Dana", "f", 2), MakePlayer("Eddy", "m", 4)};
}

// SetUp puts Bobby in the shop with 1000 on hand before each test body. A test that needs other
// money in the file or another caller calls Start again, and tables whose rows would disturb one
// another build a fresh host and rig for each row.
class Gift : public ::testing::Test {
 protected:
  Gift() : run(host) {}
  void Start(const std::vector<PlayerRecord>& players, const std::string& caller = "Bobby") {
    host.WritePlayers(players);
    host.WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice", "Carl Kent~Carl", "Dana Dee~Dana",
                        "Ed Eddy~Eddy"});
    // The files are written first, so that the caller and the recipients are there to be found.
    // Several tests compare the whole of run.Sent() with the text of one purchase, so entering
    // must leave nothing in it.
    EnterShop(run, caller);
  }
  void SetUp() override { Start(Players()); }

  // The recipient, as the choice leaves it.
  void For(const std::string& name) {
    // An unknown name gives an empty FoundPlayer instead of a failure here, so a misspelt name in
    // a test shows only in the checks that follow.
    run.shop.chosenPlayer = FindPlayer(run.visit.files, name).value_or(FoundPlayer{});
  }
  // Buys gift k answering `answer`, with a key for the closing prompt.
  CommandResult Buy(int k, const std::string& answer = "Y") {
    // The answers are queued before the call, because BuyGift runs through all its prompts before
    // it returns.
    run.world.Caller(answer);
    // A refused price has no closing prompt, so "N" queues no key. The test is for the capital
    // letter alone: after "n" the key is queued too and stays unread.
    if (answer != "N") run.world.Caller("x");
    return BuyGift(run.shop, k);
  }
  // What the caller received since `from`.
  std::string SentSince(size_t from) { return run.Sent().substr(from); }
  // Gifts wait in the module directory and mail in the data directory, both in files numbered by
  // the recipient's record, not the buyer's.
  std::string Flirt(int n) { return host.Read(host.moduleDir + "FLIRT." + std::to_string(n)); }
  std::string Mail(int n) { return host.Read(host.dataDir + "MAIL." + std::to_string(n)); }
  // This and Money read the caller's copy in memory. What reached the disk has to be read through
  // host.PlayerBytes.
  char Marker(ShopMarker marker) const { return GetMarker(run.visit.caller.player, marker); }
  std::string Money() const { return run.visit.caller.moneyOnHand.Text(); }
  // Changes only the copy in memory; the player file keeps the old amount until the next write of
  // the record.
  void SetMoney(const std::string& text) { run.visit.caller.moneyOnHand = DecimalField(text); }

  // Must stay declared before run: members are built in order of declaration, and run is built
  // from host.
  HostFixture host;
  ShopRig run;
};

TEST_F(Gift, ThePurchaseScreenOffersTheListForTheTwoSexes) {
  struct Case {
    std::string caller, recipient, list, kind;
  } cases[] = {
      {"Bobby", "Alice", kOtherSexMenu, "1"}, {"Bobby", "Carl", kSameSexList, "2"},
      {"Bobby", "Dana", kOtherSexMenu, "1"},  {"Bobby", "Eddy", kOtherSexMenu, "1"},
      {"Alice", "Bobby", kOtherSexMenu, "1"}, {"Alice", "Dana", kOtherSexMenu, "1"},
  };
  // Each row makes a real purchase as well, so that the kind stored in the delivery is checked
  // against the list that was shown.
  for (const Case& c : cases) {
    HostFixture fresh;
    ShopRig visit(fresh);
    fresh.WritePlayers(Players());
    EnterShop(visit, c.caller);
    visit.shop.chosenPlayer = FindPlayer(visit.visit.files, c.recipient).value_or(FoundPlayer{});
    ShowPurchaseScreen(visit.shop);
    std::string separator = "`6" + std::string(75, '\xC4') + "\r\n";
    std::string tail = Ansi(separator + c.list);
    // Without this check a short output would make the subtraction below wrap round, and substr
    // would throw instead of the test failing with a message.
    ASSERT_GE(visit.Sent().size(), tail.size());
    EXPECT_EQ(visit.Sent().substr(visit.Sent().size() - tail.size()), tail)
        << c.caller << " for " << c.recipient;
    visit.world.Caller("Y").Caller("x");
    BuyGift(visit.shop, 1);
    std::vector<std::string> lines = SplitLines(fresh.Read(
        fresh.moduleDir + "FLIRT." + std::to_string(visit.shop.chosenPlayer.recordNumber)));
    // A delivery is five lines: sender's record number, sender's name, kind, gift number and
    // message. Index 2 is therefore the kind, "1" for the other sex's list and "2" for the same
    // sex's.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], c.kind) << c.caller << " for " << c.recipient;
  }
}

TEST_F(Gift, TheOfferNamesTheRecipient) {
  For("Alice");
  ShowPurchaseScreen(run.shop);
  std::vector<std::string> lines = SplitLines(run.Sent());
  ASSERT_GE(lines.size(), 3u);
  // A search from the end that may only match at position 0 is a test for "starts with"; it
  // returns 0 on a match and npos otherwise. Only the opening of this line is fixed here.
  EXPECT_EQ(lines[0].rfind(Ansi("`6 'I can help you with that,'`9 Glitch says."), 0), 0u);
  EXPECT_EQ(lines[1], Ansi("`6 suggest for Alice`6 as a gift... Take your pick.'  `9You nod and"));
}

TEST_F(Gift, APurchaseOfExactlyThePriceLeavesNothing) {
  // The boundary case: 300 on hand against a price of 300 must pass, so the money may equal the
  // price. The next test but one takes 299 and must fail.
  Start(Players("300"));
  For("Alice");
  EXPECT_EQ(Buy(2), CommandResult::kCounter);
  EXPECT_EQ(Money(), "0");
  // The mark is the last digit of the day of the month, so the 22nd is stored as '2'.
  EXPECT_EQ(Marker(ShopMarker::kGiftDayMark), '2');  // 12-22
  EXPECT_EQ(run.Sent(), Ansi("`@Glitch explains that it will cost 300 Crazy Bucks.\r\n"
                             "`@Will you pay that? (Y/n): Y\r\n\r\n"
                             "`@Glitch is only too happy to sell you the item.  He keeps it to "
                             "give to \r\n"
                             "Alice`@ the next time he sees her.\r\n"
                             "\r\n" +
                             kAnyKeyPrompt + "x" + kAfterAnyKey));
}

TEST_F(Gift, GlitchKeepsAGiftForAManUntilHeSeesHim) {
  For("Carl");
  Buy(1);
  EXPECT_NE(run.Sent().find(Ansi("Carl`@ the next time he sees him.\r\n")), std::string::npos);
}

TEST_F(Gift, WithoutEnoughMoneyNothingIsBought) {
  Start(Players("299"));
  For("Alice");
  // The price is asked and accepted before the money is looked at, which is why the expected text
  // holds the answer Y and then the refusal.
  EXPECT_EQ(Buy(1), CommandResult::kCounter);
  EXPECT_EQ(Money(), "299");
  EXPECT_EQ(Marker(ShopMarker::kGiftDayMark), ' ');
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.2"));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_EQ(run.Sent(),
            Ansi("`@Glitch explains that it will cost 300 Crazy Bucks.\r\n"
                 "`@Will you pay that? (Y/n): Y\r\n\r\n"
                 "`5You turn your pockets inside out and still can't find enough money.\r\n\r\n" +
                 kAnyKeyPrompt + "x" + kAfterAnyKey));
}

TEST_F(Gift, SayingNoBuysNothingAndKeepsTheDayFree) {
  For("Alice");
  EXPECT_EQ(Buy(3, "n"), CommandResult::kCounter);
  EXPECT_EQ(Money(), "1000");
  EXPECT_EQ(Marker(ShopMarker::kGiftDayMark), ' ');
  // No write at all may reach the disk: a sale is recorded there only after the price has been
  // accepted.
  EXPECT_TRUE(run.recorder.writes.empty());
  EXPECT_EQ(run.Sent(), Ansi("`@Glitch explains that it will cost 300 Crazy Bucks.\r\n"
                             "`@Will you pay that? (Y/n): n\r\n\r\n"));
}

TEST_F(Gift, EnterAtThePriceMeansYes) {
  For("Alice");
  Buy(1, "\r");
  EXPECT_EQ(Money(), "700");
}

// Only one digit is kept, so days ten apart look the same. The 3rd and the 13th both give '3' and
// the caller is turned away; the 31st and 1 January both give '1'; the 14th gives '4' and is free.
TEST_F(Gift, OnePurchaseADayByTheLastDigitOfTheDay) {
  struct Case {
    int month, day, laterMonth, laterDay;
    bool turnedAway;
  } cases[] = {
      {12, 3, 12, 3, true}, {12, 3, 12, 13, true},   {12, 3, 12, 14, false},
      {12, 31, 1, 1, true}, {12, 22, 12, 23, false}, {12, 29, 1, 9, true},
  };
  for (const Case& c : cases) {
    HostFixture fresh;
    ShopRig visit(fresh);
    fresh.WritePlayers(Players());
    EnterShop(visit);
    // The date is set after entering and before buying, as the purchase is what stores the digit
    // compared later.
    visit.world.clock.Set(c.month, c.day, 2026, 36000);
    visit.shop.chosenPlayer = FindPlayer(visit.visit.files, "Alice").value_or(FoundPlayer{});
    visit.world.Caller("Y").Caller("x");
    BuyGift(visit.shop, 1);
    // A later month with a smaller number lies in the next year: from 12/29 to 1/9 the clock goes
    // to 2027, so time never runs backwards.
    visit.world.clock.Set(c.laterMonth, c.laterDay, c.laterMonth < c.month ? 2027 : 2026, 36000);
    // Needed only in the rows that are not turned away, where the name prompt appears. An empty
    // name also ends in kPromptAgain, so the result is the same in both cases and only the text
    // shown tells them apart.
    visit.world.Caller("\r");
    size_t before = visit.Sent().size();
    EXPECT_EQ(ChooseRecipient(visit.shop), CommandResult::kPromptAgain);
    std::string shown = visit.Sent().substr(before);
    std::string refusal =
        Ansi("`9Glitch says he has more important customers to attend to.  Sorry.\r\n");
    std::string what = std::to_string(c.month) + "/" + std::to_string(c.day) + " then " +
                       std::to_string(c.laterMonth) + "/" + std::to_string(c.laterDay);
    if (c.turnedAway) {
      EXPECT_EQ(shown, refusal) << what;
    } else {
      EXPECT_EQ(shown.rfind(Ansi("`3Who are you shopping for? (full or partial name): "), 0), 0u)
          << what;
    }
  }
}

TEST_F(Gift, TheRecipientIsNamedAndConfirmed) {
  struct Case {
    std::string typed, answer;
    CommandResult result;
    std::string lastLine;  // empty when a recipient was chosen
    bool offered;
  } cases[] = {
      {"ali", "Y", CommandResult::kBuying, "", true},
      {"ALICE", "Y", CommandResult::kBuying, "", true},
      {"ali", "N", CommandResult::kPromptAgain,
       "`9Glitch tells you that he has never seen that patient.", true},
      {"zed", "", CommandResult::kPromptAgain,
       "`9Glitch tells you that he has never seen that patient.", false},
      {"", "", CommandResult::kPromptAgain,
       "`9Glitch tells you that he has never seen that patient.", false},
      // One blank would match every name, as names end in a blank when
      // compared; only blanks means no name at all.
      {" ", "", CommandResult::kPromptAgain,
       "`9Glitch tells you that he has never seen that patient.", false},
      {"bob", "Y", CommandResult::kPromptAgain,
       "`9Glitch gives you a funny look and tells you not to buy a gift for yourself.", true},
  };
  for (const Case& c : cases) {
    HostFixture fresh;
    ShopRig visit(fresh);
    fresh.WritePlayers(Players());
    fresh.WriteNameList({"Bob Jones~Bobby", "Alice Smith~Alice"});
    EnterShop(visit);
    visit.world.CallerTypes(c.typed + "\r");
    // A row without an answer expects no "Do you mean" question, because no player matched the
    // name typed.
    if (!c.answer.empty()) visit.world.Caller(c.answer);
    EXPECT_EQ(ChooseRecipient(visit.shop), c.result) << "'" << c.typed << "'";
    const std::string& sent = visit.Sent();
    // After the question comes the input field: a colour change, 16 blanks to paint it and 16
    // backspaces to bring the cursor back to its start.
    std::string opening = Ansi("`3Who are you shopping for? (full or partial name): ") +
                          "\x1b[1;37;41m" + std::string(16, ' ') + std::string(16, '\b');
    EXPECT_EQ(sent.substr(0, opening.size()), opening);
    EXPECT_EQ(sent.find(Ansi("`7  Do you mean")) != std::string::npos, c.offered)
        << "'" << c.typed << "'";
    // A chosen recipient is kept in the shop's state, where BuyGift later finds it; the other rows
    // must end with their refusal as the last thing sent.
    if (c.lastLine.empty()) {
      EXPECT_EQ(visit.shop.chosenPlayer.record.name, "Alice");
      EXPECT_EQ(visit.shop.chosenPlayer.recordNumber, 2);
    } else {
      std::string last = Ansi(c.lastLine + "\r\n");
      ASSERT_GE(sent.size(), last.size());
      EXPECT_EQ(sent.substr(sent.size() - last.size()), last) << "'" << c.typed << "'";
    }
  }
}

TEST_F(Gift, TheDeliveryAndTheHintForTheRecipient) {
  // With Carl as the buyer, the sender's number 3 in the delivery cannot be mistaken for the
  // recipient's number 2 in the file name.
  Start(Players(), "Carl");  // record 3
  For("Alice");              // record 2
  Buy(2);
  EXPECT_EQ(Flirt(2),
            "3\r\nCarl\r\n1\r\n2\r\n`3Glitch carefully hands you a red rose, left for you by "
            "Carl`3.\r\n");
  EXPECT_EQ(Mail(2), kHint + "\r\n    \r\n");
  // A second gift is added after the first.
  SetMoney("5000");
  // The same day does not stop this purchase: the day rule is applied in ChooseRecipient, which
  // Buy does not go through.
  Buy(4);
  std::vector<std::string> lines = SplitLines(Flirt(2));
  // Two deliveries of five lines. Index 5 is the sender of the second one and index 8 its gift
  // number.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], "3");
  EXPECT_EQ(lines[8], "4");
  EXPECT_EQ(Mail(2), kHint + "\r\n    \r\n" + kHint + "\r\n    \r\n");
}

// A gift Glitch cannot keep (the delivery file cannot be written) is not
// sold: nothing is charged, the day stays free, the run stays where it
// was, and the recipient gets no hint of a gift that is not there.
TEST_F(Gift, AGiftThatCannotBeLeftWithGlitchIsNotSold) {
  For("Alice");
  // With the run at '4', gift 4 would complete it and bring the refund, so a sale wrongly counted
  // would show in the run and in the money.
  SetMarker(run.visit.caller.player, ShopMarker::kGiftRunOtherSex, '4');
  run.recorder.failWritesTo = "FLIRT.2";
  EXPECT_EQ(Buy(4), CommandResult::kCounter);
  EXPECT_EQ(Money(), "1000");
  EXPECT_EQ(Marker(ShopMarker::kGiftDayMark), ' ');
  EXPECT_EQ(Marker(ShopMarker::kGiftRunOtherSex), '4');
  EXPECT_FALSE(host.Exists(host.moduleDir + "FLIRT.2"));
  EXPECT_FALSE(host.Exists(host.dataDir + "MAIL.2"));
  EXPECT_EQ(run.Sent(),
            Ansi("`@Glitch explains that it will cost 300 Crazy Bucks.\r\n"
                 "`@Will you pay that? (Y/n): Y\r\n\r\n"
                 "`6 'Sorry, Dude,' `9Glitch sighs, `6'my stock room is jammed shut. I can't "
                 "take any orders right now.'\r\n"
                 "`9He pushes your money back across the counter.\r\n\r\n" +
                 kAnyKeyPrompt + "x" + kAfterAnyKey));
  // The sysop gets two lines, first what happened to the sale and then the text of the error that
  // caused it.
  EXPECT_EQ(
      run.visit.line.localReport,
      (std::vector<std::string>{
          "Sysop: a gift could not be left in " + host.moduleDir + "FLIRT.2; nothing was charged.",
          "write refused: AppendLocked " + host.moduleDir + "FLIRT.2"}));
  // The caller may try again once the disk is mended.
  run.recorder.failWritesTo.clear();
  Buy(4);
  // 1000 - 300 + 600: the refund is paid only because the failed try left the run at '4'.
  EXPECT_EQ(Money(), "1300");
}

// The sale is on the disk before the gift is left with Glitch, and the
// caller's record is written at once after it, before the sale is told;
// the sale is written once more with the hint's place in the recipient's
// mail box before the hint goes there, and goes once all are made.
TEST_F(Gift, TheCallersRecordIsSavedAsSoonAsTheGiftIsLeft) {
  For("Alice");
  run.recorder.writes.clear();
  std::string savedMoney;  // on the disk when the sale has been told
  bool salePending = true;
  // The step after "Y" runs once that answer has been used, when the sale is already told but the
  // closing key is not yet pressed. It therefore sees the disk as a hang-up at that prompt would
  // leave it.
  run.world.Caller("Y").Do([&] {
    savedMoney = ParsePlayerRecord(host.PlayerBytes(1)).moneyOnHand;
    salePending = host.Exists(host.moduleDir + "SALE.1");
  });
  run.world.Caller("x");
  BuyGift(run.shop, 2);
  EXPECT_EQ(savedMoney, "700");
  EXPECT_FALSE(salePending);
  // The order is the point. SALE.1, numbered by the buyer, exists before the first change and is
  // removed after the last, so a sale broken off in between can still be finished. The player
  // record is written only after the gift is left.
  const std::vector<std::string> expected = {
      "Replace " + host.moduleDir + "SALE.1",       "Replace " + host.moduleDir + "SALE.1",
      "AppendLocked " + host.moduleDir + "FLIRT.2", "WriteAt " + host.dataDir + "PLAYERS.DAT@0+240",
      "Replace " + host.moduleDir + "SALE.1",       "Append " + host.dataDir + "MAIL.2",
      "Remove " + host.moduleDir + "SALE.1"};
  EXPECT_EQ(run.recorder.writes, expected);
}

TEST_F(Gift, EachGiftCarriesItsMessage) {
  struct Case {
    std::string recipient;
    int gift;
    std::string message;
  } cases[] = {
      {"Alice", 1, "`3Glitch gives you a romantic card, a gift from Bobby`3."},
      {"Alice", 2, "`3Glitch carefully hands you a red rose, left for you by Bobby`3."},
      {"Alice", 3, "`3Glitch inflates a silver balloon and says it's from Bobby`3."},
      {"Alice", 4, "`3Glitch gives you a dozen red roses that are a gift from Bobby`3."},
      {"Carl", 1, "`2Glitch throws a brick at you and says that it's a gift from Bobby`2."},
      {"Carl", 2, "`2Glitch smiles and gives you a box of Adult Diapers from Bobby`2."},
      {"Carl", 3, "`2Glitch gives you a dead flower, a gift from Bobby`2."},
      {"Carl", 4, "`2Glitch tosses a stink bomb at you - a gift from Bobby`2."},
  };
  // Enough for all eight gifts at 300 each, as this test is about the messages and not the money.
  SetMoney("99999");
  for (const Case& c : cases) {
    For(c.recipient);
    Buy(c.gift);
    std::vector<std::string> lines = SplitLines(Flirt(run.shop.chosenPlayer.recordNumber));
    ASSERT_GE(lines.size(), 5u);
    // The files grow with each purchase, so the newest delivery is read from the end: the last
    // line is the message and the one before it the gift number.
    EXPECT_EQ(lines[lines.size() - 2], std::to_string(c.gift));
    EXPECT_EQ(lines.back(), c.message);
  }
}

// Each list has a marker holding the gift number expected next. Buying that number moves it on by
// one; gift 4 at '4' pays the refund and sets it back to '1'. Any other number leaves it alone,
// and the other list's marker never moves: Alice with '3' and '3' ends at '4' and '3'.
TEST_F(Gift, BuyingAListInOrderEarnsARefund) {
  struct Case {
    std::string recipient;
    char otherSexRun, sameSexRun;
    int gift;
    bool refund;
    char otherSexAfter, sameSexAfter;
    std::string money;
  } cases[] = {
      {"Alice", '4', '1', 4, true, '1', '1', "1300"},
      {"Alice", '4', '1', 2, false, '4', '1', "700"},
      {"Alice", '1', '1', 1, false, '2', '1', "700"},
      {"Alice", '3', '3', 3, false, '4', '3', "700"},
      {"Carl", '1', '4', 4, true, '1', '1', "1300"},
      {"Carl", '4', '2', 4, false, '4', '2', "700"},
  };
  for (const Case& c : cases) {
    HostFixture fresh;
    ShopRig visit(fresh);
    fresh.WritePlayers(Players());
    EnterShop(visit);
    SetMarker(visit.visit.caller.player, ShopMarker::kGiftRunOtherSex, c.otherSexRun);
    SetMarker(visit.visit.caller.player, ShopMarker::kGiftRunSameSex, c.sameSexRun);
    visit.shop.chosenPlayer = FindPlayer(visit.visit.files, c.recipient).value_or(FoundPlayer{});
    visit.world.Caller("Y").Caller("x");
    BuyGift(visit.shop, c.gift);
    std::string what = c.recipient + " gift " + std::to_string(c.gift);
    EXPECT_EQ(GetMarker(visit.visit.caller.player, ShopMarker::kGiftRunOtherSex), c.otherSexAfter)
        << what;
    EXPECT_EQ(GetMarker(visit.visit.caller.player, ShopMarker::kGiftRunSameSex), c.sameSexAfter)
        << what;
    // At a price of 300, a plain purchase leaves 1000 - 300 = 700 and one with the refund 700 +
    // 600 = 1300.
    EXPECT_EQ(visit.visit.caller.moneyOnHand.Text(), c.money) << what;
    std::string refund = Ansi(
        "`@Glitch appreciates your business and gives you a`5 600 `@ Crazy Buck Refund!\r\n"
        "\r\n" +
        kAnyKeyPrompt);
    EXPECT_EQ(visit.Sent().find(refund) != std::string::npos, c.refund) << what;
  }
}

TEST_F(Gift, FourGiftsInOrderPayBackTwiceThePriceWithTheFourth) {
  SetMoney("5000");
  For("Alice");
  // No marker is set beforehand, so this also shows that a new player's run begins with gift 1.
  for (int k = 1; k <= 4; ++k) Buy(k);
  EXPECT_EQ(Money(), "4400");  // 5000 - 4 x 300 + 600
  EXPECT_EQ(Marker(ShopMarker::kGiftRunOtherSex), '1');
}

TEST_F(Gift, ALevelOutsideTheTablesPaysTheFirstLevelsPrice) {
  struct Case {
    int16_t level;
    // The leading blank belongs to the number as it is printed, so the text around it has none of
    // its own.
    std::string cost;
  } cases[] = {{1, " 100"}, {12, " 1200"}, {0, " 100"}, {13, " 100"}, {-2, " 100"}};
  // One visit serves all rows, since answering "N" changes nothing. Levels 1 to 12 have prices of
  // their own, as 12 gives 1200; 0, 13 and -2 fall back to the 100 of level 1.
  for (const Case& c : cases) {
    run.visit.caller.level = c.level;
    SetMoney("5000");
    For("Alice");
    size_t before = run.Sent().size();
    Buy(1, "N");
    EXPECT_EQ(SentSince(before).rfind(
                  Ansi("`@Glitch explains that it will cost" + c.cost + " Crazy Bucks.\r\n"), 0),
              0u)
        << c.level;
  }
}

}  // namespace
}  // namespace wmbls
