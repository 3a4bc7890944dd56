// The check of make load: once every visit has ended, what the host's files
// hold is held against what the callers did. Every gift is identified by
// its buyer and recipient (the load never buys the same pair twice): it
// waits in the recipient's FLIRT.<n> or was handed over, which leaves the
// recipient's reply in the buyer's MAIL.<n>; the buyer's money tells how
// many gifts were paid for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wmbls {

// One gift a caller set out to buy, once the recipient was chosen.
struct Purchase {
  int buyer = 0;
  int recipient = 0;
  int item = 0;            // the key pressed on the purchase screen
  bool saleShown = false;  // Glitch told the caller he sold it
};

// What the load did. The check runs once every patient whose last visit was
// killed or hung up has called again, so that the sales and hand-overs a
// visit left unfinished have been finished at that start.
struct LoadJournal {
  int patients = 0;
  int32_t price = 0;          // as Glitch named it; 0 when no caller got that far
  std::string playersBefore;  // PLAYERS.DAT as laid out
  std::vector<Purchase> purchases;
};

struct LedgerReport {
  int64_t moneyBefore = 0, moneyAfter = 0, moneyPaid = 0;  // paid: price x gifts delivered
  int popularityBefore = 0, popularityAfter = 0;
  int sold = 0;                     // sales the callers were shown
  int delivered = 0;                // gifts that reached the files
  int waiting = 0;                  // of them, still with Glitch
  int handed = 0;                   // of them, answered
  int handedAgain = 0;              // answers beyond the first, or answered and still waiting
  int unpaid = 0;                   // delivered, not paid for
  std::vector<std::string> faults;  // every other broken rule, described

  bool Holds() const { return faults.empty(); }
};

// Reads the host under `worldDir` (its data/ and module/) and checks it.
LedgerReport CheckLedger(const std::string& worldDir, const LoadJournal& journal);

// The report as lines for the terminal.
std::string DescribeLedger(const LedgerReport& report);

}  // namespace wmbls
