// The work of the load's check (ledger.h): what the host's files show of
// each gift is read first (ledger_read.cc), then held to the rules of the
// sale, the money, the popularity and the hints (ledger.cc).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/delivery_scan.h"
#include "gamedata/player_record.h"
#include "load/ledger.h"

namespace wmbls {

using GiftPair = std::pair<int, int>;  // buyer, recipient

// What the files show of one gift.
struct GiftEvidence {
  int waiting = 0;  // records in the recipient's delivery file
  int marked = 0;   // records there marked as handed over
  int replies = 0;  // the recipient's answers in the buyer's mail
};

// "Pat0001 to Pat0002".
std::string PairText(const GiftPair& pair);

// The number after "<prefix>" in a file name such as MAIL.12, or 0.
int NumberAfter(const std::string& name, const std::string& prefix);

class LedgerCheck {
 public:
  LedgerCheck(const std::filesystem::path& world, const LoadJournal& journal)
      : journal_(journal), data_(world / "data"), module_(world / "module"), root_(world) {}

  LedgerReport Check();

 private:
  using Pair = GiftPair;

  void Fault(const std::string& what) { report_.faults.push_back(what); }
  bool Valid(int record) const { return record >= 1 && record <= journal_.patients; }
  // The gift's kind: nasty when the two are of the same sex, else romantic.
  DeliveryKind KindOf(const Pair& pair) const;

  // Reading the files.
  static std::vector<PlayerRecord> Records(const std::string& bytes);
  static int Popularity(const PlayerRecord& record);
  bool ReadPlayers();
  std::vector<std::string> WholeLines(const std::filesystem::path& path);
  std::vector<std::pair<int, std::filesystem::path>> PatientFiles(const std::filesystem::path& dir,
                                                                  const std::string& prefix);
  void ReadDeliveries();
  int NamedIn(const std::string& line) const;
  void ReadMail();

  // The rules.
  void CheckGifts();
  void CheckMoney();
  void CheckPopularity();
  void CheckHints();
  void CheckLeftovers();

  const LoadJournal& journal_;
  std::filesystem::path data_, module_, root_;
  LedgerReport report_;
  std::vector<PlayerRecord> before_, after_;
  std::map<Pair, const Purchase*> bought_;
  std::map<Pair, GiftEvidence> evidence_;
  std::vector<int> hints_;
};

}  // namespace wmbls
