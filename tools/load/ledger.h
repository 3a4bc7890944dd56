// The check of make load: once every visit has ended, what the host's files
// hold is held against what the callers did. Every gift is identified by
// its buyer and recipient (the load never buys the same pair twice): it
// waits in the recipient's FLIRT.<n> or was handed over, which leaves the
// recipient's reply in the buyer's MAIL.<n>; the buyer's money tells how
// many gifts were paid for.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wmbls {

// One gift a caller set out to buy, once the recipient was chosen.
struct Purchase {
  int buyer = 0;
  int recipient = 0;
  int item = 0;            // the key pressed on the purchase screen
  bool saleShown = false;  // Glitch told the caller he sold it
  bool finished = false;   // the caller reached the key press after the sale
};

// How the visits of one patient ended, where a kill allows what it allows.
struct PatientVisits {
  int killed = 0;  // killed at any point: a change not yet saved may be lost
  int hungUp = 0;  // hung up at any point
};

struct LoadJournal {
  int patients = 0;
  int32_t price = 0;          // as Glitch named it; 0 when no caller got that far
  std::string playersBefore;  // PLAYERS.DAT as laid out
  std::vector<Purchase> purchases;
  std::vector<PatientVisits> visits;  // by record number; [0] unused
  // The gifts (buyer, recipient) still in the recipient's delivery file
  // right after a visit of the recipient was killed while talking to
  // Glitch, once for each such kill: each may be handed over once more.
  std::vector<std::pair<int, int>> leftByKills;
};

// The two faults the load finds in the module as it stands, which a run
// may be told to let pass (they are still counted and shown). Either seen
// where nothing of its cause happened is another fault.
struct KnownFaults {
  bool handedAgain = false;  // handed over again after a hang-up of the recipient
  bool unpaid = false;       // delivered and never paid for, after a kill of the buyer
};

struct LedgerReport {
  int64_t moneyBefore = 0, moneyAfter = 0, moneyPaid = 0;  // paid: price x gifts delivered
  int popularityBefore = 0, popularityAfter = 0;
  int sold = 0;                                            // sales the callers were shown
  int delivered = 0;                                       // gifts that reached the files
  int waiting = 0;                                         // of them, still with Glitch
  int handed = 0;                                          // of them, handed over
  int handedAgainAfterKill = 0;                            // a kill during the talk explains these
  int handedAgain = 0;                                     // nothing explains these
  int unpaid = 0;                                          // delivered, not paid for
  std::vector<std::string> handedAgainCases, unpaidCases;  // a few, described
  std::vector<std::string> faults;                         // every other broken rule, described

  bool Holds(const KnownFaults& allowed) const;
};

// Reads the host under `worldDir` (its data/ and module/) and checks it.
LedgerReport CheckLedger(const std::string& worldDir, const LoadJournal& journal);

// The report as lines for the terminal.
std::string DescribeLedger(const LedgerReport& report, const KnownFaults& allowed);

}  // namespace wmbls
