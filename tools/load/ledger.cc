#include "load/ledger.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "common/text.h"
#include "gamedata/delivery_scan.h"
#include "gamedata/player_file.h"
#include "gamedata/player_record.h"
#include "load/load_host.h"
#include "launch/node_files.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

constexpr size_t kInsideColumn = 48;  // the "+" of a visit inside, 0-based
constexpr size_t kPopularityAt = 17;  // within the module area, 0-based
const std::string kHint =
    "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...";
const std::string kHintBlank = "    ";

using Pair = std::pair<int, int>;  // buyer, recipient

// What the files show of one gift.
struct Evidence {
  int waiting = 0;  // records in the recipient's delivery file
  int marked = 0;   // records there marked as handed over
  int replies = 0;  // the recipient's answers in the buyer's mail
};

std::string PairText(const Pair& pair) {
  return LoadPatientName(pair.first) + " to " + LoadPatientName(pair.second);
}

// The number after "<prefix>" in a file name such as MAIL.12, or 0.
int NumberAfter(const std::string& name, const std::string& prefix) {
  std::string upper = FoldUpper(name);
  if (upper.rfind(prefix, 0) != 0 || upper.size() == prefix.size()) return 0;
  std::string digits = upper.substr(prefix.size());
  if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

class Ledger {
 public:
  Ledger(const fs::path& world, const LoadJournal& journal)
      : journal_(journal), data_(world / "data"), module_(world / "module"), root_(world) {}

  LedgerReport Check() {
    for (const Purchase& purchase : journal_.purchases) {
      if (!bought_.emplace(Pair{purchase.buyer, purchase.recipient}, &purchase).second)
        Fault("the driver bought " + PairText({purchase.buyer, purchase.recipient}) + " twice");
    }
    hints_.assign(static_cast<size_t>(journal_.patients) + 1, 0);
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

 private:
  void Fault(const std::string& what) { report_.faults.push_back(what); }

  bool Valid(int record) const { return record >= 1 && record <= journal_.patients; }

  // The gift's kind: nasty when the two are of the same sex, else romantic.
  DeliveryKind KindOf(const Pair& pair) const {
    return before_[pair.first - 1].sex == before_[pair.second - 1].sex
               ? DeliveryKind::kNastyGift
               : DeliveryKind::kRomanticGift;
  }

  static std::vector<PlayerRecord> Records(const std::string& bytes) {
    std::vector<PlayerRecord> records;
    for (size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength)
      records.push_back(ParsePlayerRecord(std::string_view(bytes).substr(at, kPlayerRecordLength)));
    return records;
  }

  bool ReadPlayers() {
    std::string after = ReadWhole(data_ / "PLAYERS.DAT");
    const std::string& before = journal_.playersBefore;
    before_ = Records(before);
    if (after.size() != before.size() || static_cast<int>(before_.size()) != journal_.patients) {
      Fault("PLAYERS.DAT holds " + std::to_string(after.size()) + " bytes, not " +
            std::to_string(before.size()));
      return false;
    }
    after_ = Records(after);
    for (size_t i = 0; i < after_.size(); ++i) {
      const PlayerRecord &was = before_[i], &is = after_[i];
      std::string who = "PLAYERS.DAT record " + std::to_string(i + 1);
      if (is.name != was.name || is.sex != was.sex || is.level != was.level)
        Fault(who + " no longer names " + was.name + " (" + is.name + ")");
      if (!AllDigits(is.moneyOnHand)) Fault(who + ": money \"" + is.moneyOnHand + "\"");
      if (after.compare(i * kPlayerRecordLength + kInsideColumn, 1, "+") == 0)
        Fault(who + " is still marked inside the module");
      report_.moneyBefore += static_cast<int64_t>(ValueOf(was.moneyOnHand));
      report_.moneyAfter += static_cast<int64_t>(ValueOf(is.moneyOnHand));
      report_.popularityBefore += Popularity(was);
      report_.popularityAfter += Popularity(is);
    }
    return true;
  }

  static int Popularity(const PlayerRecord& record) {
    char digit = record.moduleArea.size() > kPopularityAt ? record.moduleArea[kPopularityAt] : ' ';
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
  }

  // The whole CR LF lines of a file; a torn last line is a fault, and is
  // left out.
  std::vector<std::string> WholeLines(const fs::path& path) {
    std::string text = ReadWhole(path);
    std::vector<std::string> lines = SplitLines(text);
    if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, kCrLf) != 0)) {
      Fault(path.filename().string() + " ends in the middle of a line");
      lines.pop_back();
    }
    return lines;
  }

  // The files of `dir` named `prefix` and a patient's record number, by
  // number; one of no patient is a fault.
  std::vector<std::pair<int, fs::path>> PatientFiles(const fs::path& dir,
                                                     const std::string& prefix) {
    std::vector<std::pair<int, fs::path>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      int number = NumberAfter(entry.path().filename().string(), prefix);
      if (number == 0) continue;
      if (Valid(number))
        files.emplace_back(number, entry.path());
      else
        Fault(entry.path().filename().string() + " is the file of no patient");
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  void ReadDeliveries() {
    for (const auto& [recipient, path] : PatientFiles(module_, "FLIRT.")) {
      std::string name = path.filename().string();
      std::vector<std::string> lines = WholeLines(path);
      DeliveryScan scan = ScanDeliveries(ReadWhole(path));
      for (const std::string& note : scan.damage) Fault((name + " is broken: ").append(note));
      size_t records = scan.deliveries.size() + scan.handed.size();
      if (lines.size() != kDeliveryRecordLines * records)
        Fault(name + " holds " + std::to_string(lines.size()) + " lines for " +
              std::to_string(records) + " deliveries");
      for (const Delivery& delivery : scan.handed)
        if (Valid(delivery.sender)) ++evidence_[{delivery.sender, recipient}].marked;
      for (const Delivery& delivery : scan.deliveries) {
        Pair pair{delivery.sender, recipient};
        if (!Valid(delivery.sender)) {
          Fault(name + " holds a delivery from record " + std::to_string(delivery.sender));
          continue;
        }
        const std::string sender = LoadPatientName(delivery.sender);
        auto purchase = bought_.find(pair);
        bool asBought = delivery.senderName == sender && delivery.kind == KindOf(pair) &&
                        delivery.message.find(sender) != std::string::npos &&
                        (purchase == bought_.end() || delivery.item == purchase->second->item);
        if (!asBought) Fault(name + " holds a gift " + PairText(pair) + " that was not bought so");
        ++evidence_[pair].waiting;
      }
    }
  }

  // The patient a reply names: the one load name in the line.
  int NamedIn(const std::string& line) const {
    std::set<int> named;
    for (size_t at = line.find("Pat"); at != std::string::npos; at = line.find("Pat", at + 1))
      if (int number = LoadPatientNumber(line.substr(at, 7)); Valid(number)) named.insert(number);
    return named.size() == 1 ? *named.begin() : 0;
  }

  void ReadMail() {
    for (const auto& [box, path] : PatientFiles(data_, "MAIL.")) {
      std::string name = path.filename().string();
      for (const std::string& line : WholeLines(path)) {
        if (line.empty() || line == kHintBlank) continue;
        if (line == kHint) {
          ++hints_[box];
          continue;
        }
        int recipient = NamedIn(line);
        Pair pair{box, recipient};
        bool reply = recipient != 0 && recipient != box &&
                     line.rfind(KindOf(pair) == DeliveryKind::kRomanticGift
                                    ? "`0" + LoadPatientName(recipient)
                                    : "`#",
                                0) == 0;
        if (!reply) {
          Fault((name + " holds a line no visit writes: \"").append(line).append("\""));
          continue;
        }
        ++evidence_[pair].replies;
      }
    }
  }

  void CheckGifts() {
    for (const auto& [pair, purchase] : bought_) {
      if (purchase->saleShown && evidence_.find(pair) == evidence_.end())
        Fault("the gift " + PairText(pair) + " was sold, and is neither waiting nor handed over");
      if (purchase->saleShown) ++report_.sold;
    }
    for (const auto& [pair, seen] : evidence_) {
      ++report_.delivered;
      if (seen.replies > 0) ++report_.handed;
      if (seen.replies == 0 && seen.waiting > 0) ++report_.waiting;
      if (bought_.find(pair) == bought_.end())
        Fault("the gift " + PairText(pair) + " reached the files, but nobody bought it");
      if (seen.waiting > 1)
        Fault("the gift " + PairText(pair) + " waits " + std::to_string(seen.waiting) + " times");
      if (seen.marked > 0 && seen.replies == 0)
        Fault("the gift " + PairText(pair) + " is marked handed over and was never answered");
      // Answered twice, or answered and still waiting: handed over again.
      int again = seen.replies == 0 ? 0 : seen.replies - 1 + std::min(seen.waiting, 1);
      if (again > 0) {
        report_.handedAgain += again;
        Fault("the gift " + PairText(pair) + " was answered " + std::to_string(seen.replies) +
              " time(s)" + (seen.waiting > 0 ? " and still waits" : ""));
      }
    }
  }

  void CheckMoney() {
    std::vector<int> delivered(static_cast<size_t>(journal_.patients) + 1, 0);
    for (const auto& [pair, seen] : evidence_) ++delivered[pair.first];
    for (int buyer = 1; buyer <= journal_.patients; ++buyer) {
      int64_t spent = static_cast<int64_t>(ValueOf(before_[buyer - 1].moneyOnHand)) -
                      static_cast<int64_t>(ValueOf(after_[buyer - 1].moneyOnHand));
      const std::string who = LoadPatientName(buyer);
      int gifts = delivered[buyer];
      report_.moneyPaid += int64_t{journal_.price} * gifts;
      if (spent == 0 && gifts == 0) continue;
      if (journal_.price <= 0) {
        Fault(who + " spent " + std::to_string(spent) + " though no price was ever named");
        continue;
      }
      if (spent < 0 || spent % journal_.price != 0) {
        Fault(who + " has " + std::to_string(-spent) + " more than before, not a number of gifts");
        continue;
      }
      int64_t paid = spent / journal_.price;
      if (paid > gifts) {
        Fault(who + " paid for " + std::to_string(paid) + " gifts and gave " +
              std::to_string(gifts));
      } else if (paid < gifts) {
        report_.unpaid += static_cast<int>(gifts - paid);
        Fault(who + " gave " + std::to_string(gifts) + " gifts and paid for " +
              std::to_string(paid));
      }
    }
  }

  // Each answer mailed moved the recipient's popularity: up for a romantic
  // gift accepted, down for a nasty one, each held within 0 to 9 in some
  // order.
  void CheckPopularity() {
    std::vector<int> up(static_cast<size_t>(journal_.patients) + 1, 0), down(up);
    for (const auto& [pair, seen] : evidence_) {
      if (KindOf(pair) == DeliveryKind::kNastyGift)
        down[pair.second] += seen.replies;
      else if (LoadAccepts(pair.first, pair.second))
        up[pair.second] += seen.replies;
    }
    for (int r = 1; r <= journal_.patients; ++r) {
      int was = Popularity(before_[r - 1]), is = Popularity(after_[r - 1]);
      int low = std::max(0, std::min(9, was + up[r]) - down[r]);
      int high = std::min(9, std::max(0, was - down[r]) + up[r]);
      if (is < low || is > high)
        Fault(LoadPatientName(r) + " has popularity " + std::to_string(is) + ", not " +
              std::to_string(low) + " to " + std::to_string(high) + " after " +
              std::to_string(up[r]) + " up and " + std::to_string(down[r]) + " down");
    }
  }

  // Every gift delivered mails its recipient one hint.
  void CheckHints() {
    std::vector<int> delivered(hints_.size(), 0);
    for (const auto& [pair, seen] : evidence_) ++delivered[pair.second];
    for (size_t r = 1; r < hints_.size(); ++r) {
      if (hints_[r] != delivered[r])
        Fault(LoadPatientName(static_cast<int>(r)) + " was sent " + std::to_string(hints_[r]) +
              " hints for " + std::to_string(delivered[r]) + " gifts");
    }
  }

  void CheckLeftovers() {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
      std::string name = entry.path().filename().string();
      std::string upper = FoldUpper(name);
      if (upper.find(".TMP-") != std::string::npos || upper == "IGM.TMP")
        Fault("a temporary file is left: " + entry.path().string());
      // A sale or a hand-over not finished, though every start has run since.
      if (NumberAfter(name, "SALE.") != 0 || NumberAfter(name, "HANDED.") != 0)
        Fault("a note of a visit is left unfinished: " + entry.path().string());
      if (entry.is_regular_file() && upper.size() > 4 &&
          upper.compare(upper.size() - 4, 4, ".LCK") == 0 && entry.file_size() != 0)
        Fault("the lock file " + entry.path().string() + " is not empty");
    }
  }

  const LoadJournal& journal_;
  fs::path data_, module_, root_;
  LedgerReport report_;
  std::vector<PlayerRecord> before_, after_;
  std::map<Pair, const Purchase*> bought_;
  std::map<Pair, Evidence> evidence_;
  std::vector<int> hints_;
};

}  // namespace

LedgerReport CheckLedger(const std::string& worldDir, const LoadJournal& journal) {
  if (journal.patients < 2) Fail("the journal names no patients of a load");
  return Ledger(worldDir, journal).Check();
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
  constexpr size_t kShown = 40;
  for (size_t i = 0; i < report.faults.size() && i < kShown; ++i)
    out << "      " << report.faults[i] << "\n";
  if (report.faults.size() > kShown) out << "      ...\n";
  out << (report.Holds() ? "Conservation holds.\n" : "Conservation FAILS.\n");
  return out.str();
}

}  // namespace wmbls
