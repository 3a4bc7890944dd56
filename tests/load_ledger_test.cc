// The check of make load on small hosts laid out by make_demo_host --load,
// each then changed the way a visit (or a fault) would change it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/text.h"
#include "gamedata/player_file.h"
#include "launch/node_files.h"
#include "load/ledger.h"
#include "load/load_host.h"
#include "testing/host/host_fixture.h"
#include "testing/host/shop_caller.h"
#include "testing/platform/case_names.h"

namespace wmbls {
namespace {

namespace fs = std::filesystem;

// The journal's price and every payment the cases make both come from this, so a paid sale takes
// exactly 50 from the buyer.
constexpr int32_t kPrice = 50;
constexpr int kPatients = 6;
// Pat0001 and Pat0002 are men, Pat0003 a woman: 1 to 3 is a romantic gift
// (which Pat0003 accepts), 1 to 2 a nasty one.
constexpr int kMan = 1, kOtherMan = 2, kWoman = 3;

// A fresh host directory together with the journal of what was bought on it. Buy changes the
// journal and the other helpers change the files, so a case can make the two disagree by leaving
// one step out or doing it twice.
class LoadHost {
 public:
  LoadHost() {
    std::string command = "'" + std::string(WMBLS_BINARY_DIR) + "/make_demo_host' --load '" +
                          dir_.path() + "' '" + WMBLS_SOURCE_DIR + "' 2 " +
                          std::to_string(kPatients) + " >/dev/null 2>&1";
    // The program's output is thrown away, so its exit status is the one sign of failure; throwing
    // here keeps a test from judging a half-made host.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("make_demo_host failed");
    journal.patients = kPatients;
    journal.price = kPrice;
    // Must be read before a case touches the records: it is the starting point that later money
    // and popularity are compared with.
    journal.playersBefore = ReadWhole(Data("PLAYERS.DAT"));
  }

  const std::string& Root() const { return dir_.path(); }
  fs::path Data(const std::string& name) const { return fs::path(dir_.path()) / "data" / name; }
  fs::path Module(const std::string& name) const { return fs::path(dir_.path()) / "module" / name; }

  // A missing file counts as empty, so the first record for a patient creates the file and later
  // ones queue behind it.
  static void Append(const fs::path& path, const std::string& text) {
    std::string was = fs::exists(path) ? ReadWhole(path) : std::string();
    WriteWhole(path, was + text);
  }

  // Records are numbered from 1 and are 240 bytes each: record 3 starts at byte 480. A record
  // number of 0 makes substr throw.
  PlayerRecord Player(int r) const {
    return ParsePlayerRecord(ReadWhole(Data("PLAYERS.DAT")).substr((r - 1) * 240, 240));
  }
  void SetPlayer(int r, const PlayerRecord& record) const {
    std::string bytes = ReadWhole(Data("PLAYERS.DAT"));
    // Replaces 240 bytes in place; the new record has to be just as long, or those after it would
    // shift.
    bytes.replace((r - 1) * 240, 240, PlayerRecordBytes(record));
    WriteWhole(Data("PLAYERS.DAT"), bytes);
  }
  void AddMoney(int r, int64_t amount) const {
    PlayerRecord record = Player(r);
    // Money is kept as text in the record. The cast makes this a whole-number sum, so to_string
    // writes no decimal part.
    record.moneyOnHand = std::to_string(static_cast<int64_t>(ValueOf(record.moneyOnHand)) + amount);
    SetPlayer(r, record);
  }
  void AddPopularity(int r, int change) const {
    PlayerRecord record = Player(r);
    record.moduleArea[17] = static_cast<char>(record.moduleArea[17] + change);
    SetPlayer(r, record);
  }

  // Writes to the journal alone; no file changes. `shown` false stands for a purchase whose sale
  // message did not appear to the caller.
  void Buy(int buyer, int recipient, bool shown = true) {
    Purchase purchase;
    purchase.buyer = buyer;
    purchase.recipient = recipient;
    // The same item as the "3" that Deliver writes into its record; change both together.
    purchase.item = 3;
    purchase.saleShown = shown;
    journal.purchases.push_back(purchase);
  }
  // A delivery record; `marked`: marked as handed over (kind "0").
  void Deliver(int buyer, int recipient, bool marked = false) const {
    std::string name = LoadPatientName(buyer);
    // The kind follows from the two sexes: 1 to 3 gives "1", 1 to 2 gives "2". A marked record
    // gets "0" in either case, which hides which kind it was.
    bool same = LoadPatientSex(buyer) == LoadPatientSex(recipient);
    Append(
        Module("FLIRT." + std::to_string(recipient)),
        DeliveryText(std::to_string(buyer), name,
                     marked ? "0"
                     : same ? "2"
                            : "1",
                     "3", "`3Glitch inflates a silver balloon and says it's from " + name + "`3."));
  }
  // The text names neither buyer nor gift, so hints can only be matched with gifts by their number
  // for each recipient.
  void Hint(int recipient) const {
    Append(Data("MAIL." + std::to_string(recipient)),
           "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...\r\n"
           "    \r\n");
  }
  // Runs the other way from Hint: the mail goes to the buyer and names the recipient. For 1 to 3,
  // MAIL.1 says that Pat0003 was overjoyed.
  void Reply(int buyer, int recipient) const {
    std::string name = LoadPatientName(recipient);
    bool same = LoadPatientSex(buyer) == LoadPatientSex(recipient);
    Append(Data("MAIL." + std::to_string(buyer)),
           (same ? "`#" + name + "`# wasn't very happy to get your dead flower gift."
                 : "`0" + name + "`0 was overjoyed to get the balloon you sent.") +
               "\r\n\r\n");
  }
  // A gift bought, paid for, its hint sent.
  void Sell(int buyer, int recipient) {
    Buy(buyer, recipient);
    Deliver(buyer, recipient);
    Hint(recipient);
    AddMoney(buyer, -kPrice);
  }
  // ... and then answered: the delivery taken out, the popularity moved.
  void SellAndHand(int buyer, int recipient) {
    // Skips Deliver instead of writing a record and removing it; the reply and the popularity
    // change are then the traces that the gift arrived.
    Buy(buyer, recipient);
    Hint(recipient);
    AddMoney(buyer, -kPrice);
    Reply(buyer, recipient);
    AddPopularity(recipient, LoadPatientSex(buyer) == LoadPatientSex(recipient) ? -1 : +1);
  }

  LoadJournal journal;

 private:
  TempDir dir_;
};

// One change to a host and what the check must then report. `delivered` counts gifts handed over
// as well as those still waiting, and `holds` can be false while all three counts look ordinary.
struct LedgerCase {
  const char* name;
  std::function<void(LoadHost&)> make;
  bool holds;
  int delivered, handedAgain, unpaid;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const LedgerCase& c, std::ostream* out) { *out << c.name; }
std::string Label(const LedgerCase& c) { return c.name; }

class LedgerTest : public ::testing::TestWithParam<LedgerCase> {};

TEST_P(LedgerTest, FindsWhatTheFilesShow) {
  const LedgerCase& c = GetParam();
  LoadHost host;
  c.make(host);
  LedgerReport report = CheckLedger(host.Root(), host.journal);
  std::string text = DescribeLedger(report);
  EXPECT_EQ(report.Holds(), c.holds) << text;
  EXPECT_EQ(report.delivered, c.delivered) << text;
  EXPECT_EQ(report.handedAgain, c.handedAgain) << text;
  EXPECT_EQ(report.unpaid, c.unpaid) << text;
  EXPECT_NE(text.find(c.holds ? "Conservation holds." : "Conservation FAILS."), std::string::npos);
}

// A hint missing is a fault, named in the report, and so is a note's
// temporary file left.
TEST(Ledger, AHintMissingAndANotesTemporaryFileAreFaults) {
  LoadHost host;
  host.Buy(kMan, kWoman);
  host.Deliver(kMan, kWoman);
  host.AddMoney(kMan, -kPrice);
  LedgerReport report = CheckLedger(host.Root(), host.journal);
  // ASSERT, because the next line reads faults[0], which an empty list does not have.
  ASSERT_EQ(report.faults.size(), 1u) << DescribeLedger(report);
  EXPECT_NE(report.faults[0].find("was sent 0 hints for 1 gifts"), std::string::npos)
      << report.faults[0];
  EXPECT_FALSE(report.Holds());
  // With the hint added the host is in order again, so each failure in the loop below is down to
  // the temporary file alone.
  host.Hint(kWoman);
  EXPECT_TRUE(CheckLedger(host.Root(), host.journal).Holds());
  for (const std::string name : {"SALE.1.tmp-4242", "HANDED.3.tmp-4242", "FLIRT.3.tmp-4242"}) {
    WriteWhole(host.Module(name), "");
    EXPECT_FALSE(CheckLedger(host.Root(), host.journal).Holds()) << name;
    // Removed before the next round, so that each name is tested by itself.
    fs::remove(host.Module(name));
  }
}

const LedgerCase kLedgerCases[] = {
    LedgerCase{"NothingBought", [](LoadHost&) {}, true, 0, 0, 0},
    LedgerCase{"AGiftWaiting", [](LoadHost& h) { h.Sell(kMan, kWoman); }, true, 1, 0, 0},
    LedgerCase{"ARomanticGiftHandedOver", [](LoadHost& h) { h.SellAndHand(kMan, kWoman); }, true, 1,
               0, 0},
    LedgerCase{"ANastyGiftHandedOver", [](LoadHost& h) { h.SellAndHand(kMan, kOtherMan); }, true, 1,
               0, 0},
    // Answered, its record marked and not yet taken out (a talk cut short).
    LedgerCase{"AnsweredAndMarkedInTheFile",
               [](LoadHost& h) {
                 h.SellAndHand(kMan, kWoman);
                 h.Deliver(kMan, kWoman, true);
               },
               true, 1, 0, 0},
    LedgerCase{"MarkedAndNeverAnswered",
               [](LoadHost& h) {
                 h.Sell(kMan, kWoman);
                 // Empties out the unmarked record Sell wrote, leaving just the marked one. With
                 // no reply and no popularity change, the mark alone does not prove an answer.
                 WriteWhole(h.Module("FLIRT.3"), "");
                 h.Deliver(kMan, kWoman, true);
               },
               false, 1, 0, 0},
    // Answered, and still in the file unmarked: the next talk hands it over again.
    LedgerCase{"AnsweredAndStillWaiting",
               [](LoadHost& h) {
                 h.SellAndHand(kMan, kWoman);
                 h.Deliver(kMan, kWoman);
               },
               false, 1, 1, 0},
    LedgerCase{"AnsweredTwice",
               [](LoadHost& h) {
                 h.SellAndHand(kMan, kWoman);
                 h.Reply(kMan, kWoman);
                 // Moves popularity along with the second reply, so the two agree with each other:
                 // two answers to one gift, counted as one handed again.
                 h.AddPopularity(kWoman, +1);
               },
               false, 1, 1, 0},
    LedgerCase{"DeliveredAndNotPaidFor",
               [](LoadHost& h) {
                 // Delivered and hinted, but no money is taken, hence one unpaid.
                 h.Buy(kMan, kWoman, false);
                 h.Deliver(kMan, kWoman);
                 h.Hint(kWoman);
               },
               false, 1, 0, 1},
    LedgerCase{"PaidForAndNeverDelivered",
               [](LoadHost& h) {
                 // The 50 is gone and no delivery shows for it; the next case differs only in that
                 // the sale was shown.
                 h.Buy(kMan, kWoman, false);
                 h.AddMoney(kMan, -kPrice);
               },
               false, 0, 0, 0},
    LedgerCase{"SoldAndLost",
               [](LoadHost& h) {
                 h.Buy(kMan, kWoman, true);
                 h.AddMoney(kMan, -kPrice);
               },
               false, 0, 0, 0},
    LedgerCase{"MoneyMadeFromNothing", [](LoadHost& h) { h.AddMoney(kOtherMan, 10); }, false, 0, 0,
               0},
    LedgerCase{"MoneyNotAWholeNumberOfPrices",
               [](LoadHost& h) {
                 h.Sell(kMan, kWoman);
                 // The buyer is now down 51, which is no multiple of 50.
                 h.AddMoney(kMan, -1);
               },
               false, 1, 0, 0},
    LedgerCase{"AGiftNobodyBought",
               [](LoadHost& h) {
                 // Sell without its Buy: the files agree among themselves and only the journal
                 // lacks the purchase.
                 h.Deliver(kMan, kWoman);
                 h.Hint(kWoman);
                 h.AddMoney(kMan, -kPrice);
               },
               false, 1, 0, 0},
    LedgerCase{"AGiftDeliveredTwice",
               [](LoadHost& h) {
                 h.Sell(kMan, kWoman);
                 // A second record with no second purchase, payment or hint; `delivered` stays at
                 // 1.
                 h.Deliver(kMan, kWoman);
               },
               false, 1, 0, 0},
    LedgerCase{"ADeliveryTornPartWay",
               [](LoadHost& h) {
                 h.Sell(kMan, kWoman);
                 // Stops after the buyer, name and kind, without the item and the message a full
                 // record has.
                 LoadHost::Append(h.Module("FLIRT.3"), "2\r\nPat0002\r\n1\r\n");
               },
               false, 1, 0, 0},
    LedgerCase{"AMailLineTornPartWay",
               [](LoadHost& h) {
                 h.SellAndHand(kMan, kWoman);
                 // Breaks off inside "overjoyed" with no line end, after a whole reply that is in
                 // order.
                 LoadHost::Append(h.Data("MAIL.1"), "`0Pat0003`0 was overj");
               },
               false, 1, 0, 0},
    LedgerCase{"AMailLineNoVisitWrites",
               [](LoadHost& h) { LoadHost::Append(h.Data("MAIL.2"), "Pat0003 Pat0004\r\n"); },
               false, 0, 0, 0},
    LedgerCase{"ATemporaryFileLeft",
               [](LoadHost& h) { WriteWhole(h.Module("FLIRT.3.tmp-4242"), ""); }, false, 0, 0, 0},
    LedgerCase{"ASaleLeftPending", [](LoadHost& h) { WriteWhole(h.Module("SALE.1"), ""); }, false,
               0, 0, 0},
    LedgerCase{"AHandOverLeftInProgress", [](LoadHost& h) { WriteWhole(h.Module("HANDED.3"), ""); },
               false, 0, 0, 0},
    LedgerCase{"ALockFileWrittenTo", [](LoadHost& h) { WriteWhole(h.Module("FLIRT.3.LCK"), "x"); },
               false, 0, 0, 0},
    LedgerCase{"ARecordLeftMarkedInside",
               [](LoadHost& h) {
                 PlayerRecord record = h.Player(kOtherMan);
                 // Money and popularity stay as they were; this one flag byte is enough to fail
                 // the check.
                 record.statusFlags[12] = '+';
                 h.SetPlayer(kOtherMan, record);
               },
               false, 0, 0, 0},
    LedgerCase{"ThePopularityChangeOfAnAnswerMissing",
               [](LoadHost& h) {
                 h.SellAndHand(kMan, kWoman);
                 // Cancels the +1 of SellAndHand while its reply stays in the mail, so the reply
                 // has no change to match.
                 h.AddPopularity(kWoman, -1);
               },
               false, 1, 0, 0},
    LedgerCase{"AHintMissing",
               [](LoadHost& h) {
                 h.Buy(kMan, kWoman);
                 h.Deliver(kMan, kWoman);
                 h.AddMoney(kMan, -kPrice);
               },
               false, 1, 0, 0}};

INSTANTIATE_TEST_SUITE_P(Hosts, LedgerTest, ::testing::ValuesIn(kLedgerCases),
                         CaseName<LedgerCase>);

TEST(Ledger, AJournalOfNoPatientsIsRefused) {
  LoadHost host;
  // The host still has its six patients; a journal that claims none must throw, not pass as a
  // ledger with nothing to compare.
  host.journal.patients = 0;
  EXPECT_THROW(CheckLedger(host.Root(), host.journal), std::runtime_error);
}

}  // namespace
}  // namespace wmbls
