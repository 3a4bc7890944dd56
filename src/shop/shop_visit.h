// What the shop's screens and commands are handed: the parts of the visit
// they use (program/visit.h's ShopOf gives them). The start-up, the exits,
// the error reports and the serial settings stay with the visit that owns
// these parts.
#pragma once

#include <string>

#include "common/random.h"
#include "gamedata/caller_record.h"
#include "gamedata/found_player.h"
#include "gamedata/stuff_tables.h"
#include "session/caller_line.h"
#include "session/host_paths.h"
#include "session/visit_label.h"
#include "session/visit_timer.h"

namespace wmbls {

// The module's version as the shop's sign shows it, and the game's money,
// as every screen names it; a refund names one of them.
inline const std::string kProgramVersion = "1.0a";
inline const std::string kCurrencyName = "Crazy Bucks";
inline const std::string kCurrencyUnit = "Crazy Buck";

// What the shop keeps between its screens, owned by the visit.
struct ShopState {
  // The player the caller picked for a gift, from the choice to the
  // purchase; the shop clears it when the caller leaves the purchase screen.
  FoundPlayer chosenPlayer;
};

struct ShopVisit {
  CallerLine& line;
  VisitTimer& timer;
  VisitLabel& label;  // the caller's game name; where in the shop the caller is
  GameFiles& files;
  CallerRecord& caller;
  const StuffTables& stuff;
  RandomSource& random;
  FoundPlayer& chosenPlayer;  // the ShopState's
};

}  // namespace wmbls
