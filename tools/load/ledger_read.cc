/*
 * Gathers what the host's files show after a load into per-gift counts and totals, adding a fault
 * to the report wherever a file breaks its format. ReadPlayers sets PLAYERS.DAT against the copy
 * in the journal. ReadDeliveries and ReadMail both go through PatientFiles and WholeLines and add
 * to the same evidence_ map, keyed by buyer and recipient, so one entry joins a gift's delivery
 * records with its replies. ReadDeliveries looks gifts up in bought_ and ReadMail counts into
 * hints_ by record number, so both members must be set up before these run.
 */
#include <algorithm>
#include <filesystem>
#include <set>

#include "common/text.h"
#include "gamedata/player_file.h"
#include "launch/node_files.h"
#include "load/ledger_check.h"
#include "load/load_host.h"

namespace fs = std::filesystem;

namespace wmbls {
namespace {

constexpr size_t kInsideColumn = 48;  // the "+" of a visit inside, 0-based
constexpr size_t kPopularityAt = 17;  // within the module area, 0-based
const std::string kHint =
    "`4Psstt.... `@Go to the Wimblestall and talk to Glitch... `4It's important...";
const std::string kHintBlank = "    ";

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Only the name is folded to upper case, so the prefix must be given in capitals. "mail.12" with
// "MAIL." gives 12, while "MAIL.", "MAIL.1A" and "MAIL.00012" give 0.
int NumberAfter(const std::string& name, const std::string& prefix) {
  std::string upper = FoldUpper(name);
  if (upper.rfind(prefix, 0) != 0 || upper.size() == prefix.size()) return 0;
  std::string digits = upper.substr(prefix.size());
  // The limit of four digits also keeps std::stoi within the range of an int.
  if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

std::vector<PlayerRecord> LedgerCheck::Records(const std::string& bytes) {
  std::vector<PlayerRecord> records;
  // Only whole records are parsed; a tail shorter than one record is left out.
  for (size_t at = 0; at + kPlayerRecordLength <= bytes.size(); at += kPlayerRecordLength)
    records.push_back(ParsePlayerRecord(std::string_view(bytes).substr(at, kPlayerRecordLength)));
  return records;
}

bool LedgerCheck::ReadPlayers() {
  std::string after = ReadWhole(data_ / "PLAYERS.DAT");
  const std::string& before = journal_.playersBefore;
  before_ = Records(before);
  // Past this test before_ and after_ have the same length, so the loop below can use one index
  // for both. On a mismatch after_ stays empty and the totals stay at 0.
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
    // This reads the raw bytes, not the parsed record: record i starts at i times the record
    // length, and the mark is 48 bytes further on.
    if (after.compare(i * kPlayerRecordLength + kInsideColumn, 1, "+") == 0)
      Fault(who + " is still marked inside the module");
    report_.moneyBefore += static_cast<int64_t>(ValueOf(was.moneyOnHand));
    report_.moneyAfter += static_cast<int64_t>(ValueOf(is.moneyOnHand));
    report_.popularityBefore += Popularity(was);
    report_.popularityAfter += Popularity(is);
  }
  return true;
}

// Gives -1, not 0, when the area has fewer than 18 characters or the one at index 17 is no digit,
// since 0 is a popularity a player can have.
int LedgerCheck::Popularity(const PlayerRecord& record) {
  char digit = record.moduleArea.size() > kPopularityAt ? record.moduleArea[kPopularityAt] : ' ';
  return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

// The whole CR LF lines of a file; a torn last line is a fault, and is
// left out.
std::vector<std::string> LedgerCheck::WholeLines(const fs::path& path) {
  std::string text = ReadWhole(path);
  std::vector<std::string> lines = SplitLines(text);
  // An empty file passes with no lines. The size is tested first because size() - 2 would wrap
  // around for a file of one byte.
  if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, kCrLf) != 0)) {
    Fault(path.filename().string() + " ends in the middle of a line");
    lines.pop_back();
  }
  return lines;
}

// The files of `dir` named `prefix` and a patient's record number, by
// number; one of no patient is a fault.
std::vector<std::pair<int, fs::path>> LedgerCheck::PatientFiles(const fs::path& dir,
                                                                const std::string& prefix) {
  std::vector<std::pair<int, fs::path>> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    int number = NumberAfter(entry.path().filename().string(), prefix);
    // 0 marks a file of some other kind, which is passed over without a fault.
    if (number == 0) continue;
    if (Valid(number))
      files.emplace_back(number, entry.path());
    else
      Fault(entry.path().filename().string() + " is the file of no patient");
  }
  // A directory is listed in no fixed order; sorting makes the faults come out by record number on
  // every run.
  std::sort(files.begin(), files.end());
  return files;
}

void LedgerCheck::ReadDeliveries() {
  for (const auto& [recipient, path] : PatientFiles(module_, "FLIRT.")) {
    std::string name = path.filename().string();
    std::vector<std::string> lines = WholeLines(path);
    DeliveryScan scan = ScanDeliveries(ReadWhole(path));
    for (const std::string& note : scan.damage) Fault((name + " is broken: ").append(note));
    size_t records = scan.deliveries.size() + scan.handed.size();
    // Catches lines that belong to no record: three records must take exactly three times
    // kDeliveryRecordLines. A torn last line was already left out of the count.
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
      // The item is compared only when the journal knows the pair; a pair missing from bought_ is
      // still held to the sender's name, the kind and the message.
      bool asBought = delivery.senderName == sender && delivery.kind == KindOf(pair) &&
                      delivery.message.find(sender) != std::string::npos &&
                      (purchase == bought_.end() || delivery.item == purchase->second->item);
      if (!asBought) Fault(name + " holds a gift " + PairText(pair) + " that was not bought so");
      // A gift that differs from what was bought is counted all the same, so it still shows as
      // waiting in the evidence.
      ++evidence_[pair].waiting;
    }
  }
}

// The patient a reply names: the one load name in the line.
int LedgerCheck::NamedIn(const std::string& line) const {
  // A set lets one name occur twice: "Pat0002" two times gives 2, but "Pat0002" and "Pat0003" in
  // one line give 0, as the line then names no single patient.
  std::set<int> named;
  for (size_t at = line.find("Pat"); at != std::string::npos; at = line.find("Pat", at + 1))
    if (int number = LoadPatientNumber(line.substr(at, 7)); Valid(number)) named.insert(number);
  return named.size() == 1 ? *named.begin() : 0;
}

void LedgerCheck::ReadMail() {
  for (const auto& [box, path] : PatientFiles(data_, "MAIL.")) {
    std::string name = path.filename().string();
    for (const std::string& line : WholeLines(path)) {
      if (line.empty() || line == kHintBlank) continue;
      if (line == kHint) {
        ++hints_[box];
        continue;
      }
      int recipient = NamedIn(line);
      // The mailbox belongs to the buyer and the line names the recipient, the reverse of a FLIRT
      // file, whose number is the recipient's.
      Pair pair{box, recipient};
      // The recipient is tested first, so KindOf is only asked about two different patients. A
      // romantic answer must begin with "`0" and the recipient's name, a nasty one with "`#".
      bool reply =
          recipient != 0 && recipient != box &&
          line.rfind(KindOf(pair) == DeliveryKind::kRomanticGift ? "`0" + LoadPatientName(recipient)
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

}  // namespace wmbls
