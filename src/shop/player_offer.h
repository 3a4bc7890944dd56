// Offering the players whose names hold what the caller typed.
#pragma once

#include <optional>
#include <string>

#include "gamedata/found_player.h"

namespace wmbls {

struct ShopVisit;

// A player the caller confirmed: the name as the name list spells it, and
// the record found for it.
struct ConfirmedPlayer {
  std::string listedName;
  FoundPlayer player;
};

// Offers each player of the name list whose name holds `partial` and
// returns the one the caller confirms, or nothing.
std::optional<ConfirmedPlayer> FindPlayerByPartialName(ShopVisit& visit,
                                                       const std::string& partial);

}  // namespace wmbls
