// What the shop's screens and commands are handed: the parts of the visit
// they use. The start-up, the exits, the error reports and the serial
// settings stay with the visit that owns these parts.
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

struct Visit;

struct ShopVisit {
  CallerLine& line;
  VisitTimer& timer;
  VisitLabel& label;  // the caller's game name; where in the shop the caller is
  GameFiles& files;
  CallerRecord& caller;
  const StuffTables& stuff;
  RandomSource& random;
  // The player the caller picked for a gift, from the choice to the
  // purchase; the shop clears it when the caller leaves the purchase screen.
  FoundPlayer& chosenPlayer;
  const std::string& currencyName;
  const std::string& programVersion;
};

// The shop's parts of `visit`, for as long as the visit lasts.
ShopVisit ShopOf(Visit& visit);

}  // namespace wmbls
