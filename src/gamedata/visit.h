// A visit with the game's data: the caller's record and the player found
// last, the host's item tables, and what the shop keeps between screens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gamedata/found_player.h"
#include "gamedata/player_record.h"
#include "gamedata/stuff_tables.h"
#include "session/session.h"

namespace wmbls {

struct Visit : Session {
  using Session::Session;

  std::string callerAddress;  // how Glitch addresses the caller
  int16_t callerLoaded = 0;

  // Player file. chosenPlayer is the one the caller picked for a gift,
  // from the choice to the purchase; the shop clears it when the caller
  // leaves the purchase screen.
  FoundPlayer chosenPlayer;
  PlayerRecord callerPlayer;
  int16_t callerRecordNumber = 0;
  int16_t callerLevel = 0;
  std::unique_ptr<HeldLock> insideLock;  // the caller's record, held for the visit

  // The shop.
  StuffTables stuff;
};

}  // namespace wmbls
