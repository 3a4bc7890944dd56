/*
 * Compares what the callers noted with what the files hold after a load, and records each
 * disagreement as a fault. Check indexes the purchases by buyer and recipient, reads the files,
 * and then runs the comparisons over the evidence found for each pair and the players before and
 * after. The pair is the key throughout, which works only because a buyer buys for a recipient
 * once. Faults do not stop the check, so one run can show several.
 */
#include "load/ledger.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/text.h"
#include "launch/node_files.h"
#include "load/ledger_check.h"
#include "load/load_host.h"

namespace fs = std::filesystem;

namespace wmbls {

std::string PairText(const GiftPair& pair) {
  return LoadPatientName(pair.first) + " to " + LoadPatientName(pair.second);
}

LedgerReport LedgerCheck::Check() {
  for (const Purchase& purchase : journal_.purchases) {
    // The map keeps the first purchase of a pair and points into the journal, whose purchases must
    // not change during the check.
    if (!bought_.emplace(Pair{purchase.buyer, purchase.recipient}, &purchase).second)
      Fault("the driver bought " + PairText({purchase.buyer, purchase.recipient}) + " twice");
  }
  // Patients are numbered from 1, so slot 0 stays unused here and in the other tables by number.
  hints_.assign(static_cast<size_t>(journal_.patients) + 1, 0);
  // The later checks index the players of before and after by patient, so without them only the
  // faults found so far are returned.
  if (!ReadPlayers()) return report_;
  ReadDeliveries();
  ReadMail();
  CheckGifts();
  CheckMoney();
  CheckPopularity();
  CheckHints();
  CheckLeftovers();
  return report_;
}

// The gift's kind: nasty when the two are of the same sex, else romantic.
DeliveryKind LedgerCheck::KindOf(const Pair& pair) const {
  // Players are stored from 0 and patients numbered from 1, hence the - 1.
  return before_[pair.first - 1].sex == before_[pair.second - 1].sex ? DeliveryKind::kNastyGift
                                                                     : DeliveryKind::kRomanticGift;
}

void LedgerCheck::CheckGifts() {
  for (const auto& [pair, purchase] : bought_) {
    // Only this direction is a fault: a gift that was delivered though its sale was never shown,
    // as when a kill came in between, passes. So delivered can exceed sold.
    if (purchase->saleShown && evidence_.find(pair) == evidence_.end())
      Fault("the gift " + PairText(pair) + " was sold, and is neither waiting nor handed over");
    if (purchase->saleShown) ++report_.sold;
  }
  for (const auto& [pair, seen] : evidence_) {
    ++report_.delivered;
    if (seen.replies > 0) ++report_.handed;
    // A gift both answered and waiting counts as handed, so waiting and handed add up to
    // delivered.
    if (seen.replies == 0 && seen.waiting > 0) ++report_.waiting;
    if (bought_.find(pair) == bought_.end())
      Fault("the gift " + PairText(pair) + " reached the files, but nobody bought it");
    if (seen.waiting > 1)
      Fault("the gift " + PairText(pair) + " waits " + std::to_string(seen.waiting) + " times");
    if (seen.marked > 0 && seen.replies == 0)
      Fault("the gift " + PairText(pair) + " is marked handed over and was never answered");
    // Answered twice, or answered and still waiting: handed over again.
    int again = seen.replies == 0 ? 0 : seen.replies - 1 + std::min(seen.waiting, 1);
    // Two replies with the gift still waiting give 2 - 1 + 1 = 2 hand-overs too many; one reply
    // and nothing waiting gives 0.
    if (again > 0) {
      report_.handedAgain += again;
      Fault("the gift " + PairText(pair) + " was answered " + std::to_string(seen.replies) +
            " time(s)" + (seen.waiting > 0 ? " and still waits" : ""));
    }
  }
}

void LedgerCheck::CheckMoney() {
  std::vector<int> delivered(static_cast<size_t>(journal_.patients) + 1, 0);
  // Counted from the files and not from the journal, so that money is held against gifts that
  // really arrived.
  for (const auto& [pair, seen] : evidence_) ++delivered[pair.first];
  for (int buyer = 1; buyer <= journal_.patients; ++buyer) {
    int64_t spent = static_cast<int64_t>(ValueOf(before_[buyer - 1].moneyOnHand)) -
                    static_cast<int64_t>(ValueOf(after_[buyer - 1].moneyOnHand));
    const std::string who = LoadPatientName(buyer);
    int gifts = delivered[buyer];
    // Price times gifts delivered, which makes before - after - paid come to 0 in the report when
    // each gift was paid for once.
    report_.moneyPaid += int64_t{journal_.price} * gifts;
    if (spent == 0 && gifts == 0) continue;
    // Also guards the remainder and the division below against a price of 0.
    if (journal_.price <= 0) {
      Fault(who + " spent " + std::to_string(spent) + " though no price was ever named");
      continue;
    }
    if (spent < 0 || spent % journal_.price != 0) {
      Fault(who + " has " + std::to_string(-spent) + " more than before, not a number of gifts");
      continue;
    }
    // At a price of 1000, a buyer who spent 2000 and gave 3 gifts paid for 2, and 1 is added to
    // unpaid.
    int64_t paid = spent / journal_.price;
    if (paid > gifts) {
      Fault(who + " paid for " + std::to_string(paid) + " gifts and gave " + std::to_string(gifts));
    } else if (paid < gifts) {
      report_.unpaid += static_cast<int>(gifts - paid);
      Fault(who + " gave " + std::to_string(gifts) + " gifts and paid for " + std::to_string(paid));
    }
  }
}

// Each answer mailed moved the recipient's popularity: up for a romantic
// gift accepted, down for a nasty one, each held within 0 to 9 in some
// order.
void LedgerCheck::CheckPopularity() {
  std::vector<int> up(static_cast<size_t>(journal_.patients) + 1, 0), down(up);
  for (const auto& [pair, seen] : evidence_) {
    if (KindOf(pair) == DeliveryKind::kNastyGift)
      down[pair.second] += seen.replies;
    else if (LoadAccepts(pair.first, pair.second))
      up[pair.second] += seen.replies;
  }
  for (int r = 1; r <= journal_.patients; ++r) {
    int was = Popularity(before_[r - 1]), is = Popularity(after_[r - 1]);
    // Ups first waste what goes over 9 and give the lowest end; downs first give the highest. From
    // 8 with 3 up and 2 down that is 9 - 2 = 7 and 6 + 3 = 9, so 7 to 9 is accepted.
    int low = std::max(0, std::min(9, was + up[r]) - down[r]);
    int high = std::min(9, std::max(0, was - down[r]) + up[r]);
    if (is < low || is > high)
      Fault(LoadPatientName(r) + " has popularity " + std::to_string(is) + ", not " +
            std::to_string(low) + " to " + std::to_string(high) + " after " +
            std::to_string(up[r]) + " up and " + std::to_string(down[r]) + " down");
  }
}

// Every gift delivered mails its recipient one hint.
void LedgerCheck::CheckHints() {
  std::vector<int> delivered(hints_.size(), 0);
  // Counted by recipient here, where CheckMoney counts the same evidence by buyer.
  for (const auto& [pair, seen] : evidence_) ++delivered[pair.second];
  for (size_t r = 1; r < hints_.size(); ++r) {
    if (hints_[r] != delivered[r])
      Fault(LoadPatientName(static_cast<int>(r)) + " was sent " + std::to_string(hints_[r]) +
            " hints for " + std::to_string(delivered[r]) + " gifts");
  }
}

void LedgerCheck::CheckLeftovers() {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
    std::string name = entry.path().filename().string();
    // Folded so that temporary and lock files are found in either case.
    std::string upper = FoldUpper(name);
    if (upper.find(".TMP-") != std::string::npos || upper == "IGM.TMP")
      Fault("a temporary file is left: " + entry.path().string());
    // A sale or a hand-over not finished, though every start has run since.
    if (NumberAfter(name, "SALE.") != 0 || NumberAfter(name, "HANDED.") != 0)
      Fault("a note of a visit is left unfinished: " + entry.path().string());
    // Lock files may stay behind, but only empty. The length test comes first to keep size() - 4
    // from wrapping.
    if (entry.is_regular_file() && upper.size() > 4 &&
        upper.compare(upper.size() - 4, 4, ".LCK") == 0 && entry.file_size() != 0)
      Fault("the lock file " + entry.path().string() + " is not empty");
  }
}

LedgerReport CheckLedger(const std::string& worldDir, const LoadJournal& journal) {
  // A gift needs two different patients, so a smaller journal leaves nothing to check.
  if (journal.patients < 2) Fail("the journal names no patients of a load");
  return LedgerCheck(worldDir, journal).Check();
}

std::string DescribeLedger(const LedgerReport& report) {
  std::ostringstream out;
  out << "Conservation:\n"
      << "  gifts sold (as the callers were told)  " << report.sold << "\n"
      << "  gifts delivered                        " << report.delivered << " (" << report.waiting
      << " waiting, " << report.handed << " handed over)\n"
      << "  money on hand before, after, paid      " << report.moneyBefore << ", "
      << report.moneyAfter << ", " << report.moneyPaid
      << " (before - after - paid = " << report.moneyBefore - report.moneyAfter - report.moneyPaid
      << ")\n"
      << "  popularity total before, after         " << report.popularityBefore << ", "
      << report.popularityAfter << "\n"
      << "  handed over again                      " << report.handedAgain << "\n"
      << "  delivered and not paid for             " << report.unpaid << "\n"
      << "  faults                                 " << report.faults.size() << "\n";
  // The count above is of all faults; with 41 of them 40 are listed and the dots stand for the
  // last.
  constexpr size_t kShown = 40;
  for (size_t i = 0; i < report.faults.size() && i < kShown; ++i)
    out << "      " << report.faults[i] << "\n";
  if (report.faults.size() > kShown) out << "      ...\n";
  out << (report.Holds() ? "Conservation holds.\n" : "Conservation FAILS.\n");
  return out.str();
}

}  // namespace wmbls
