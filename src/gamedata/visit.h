// A visit with the game's data: the caller's record and the player found
// last, the host's item tables, and what the shop keeps between screens.
#pragma once

#include "gamedata/caller_record.h"
#include "gamedata/found_player.h"
#include "gamedata/stuff_tables.h"
#include "session/session.h"

namespace wmbls {

struct Visit : Session {
  using Session::Session;

  CallerRecord caller;
  // The player the caller picked for a gift, from the choice to the
  // purchase; the shop clears it when the caller leaves the purchase screen.
  FoundPlayer chosenPlayer;
  StuffTables stuff;
};

}  // namespace wmbls
