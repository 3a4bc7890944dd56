// A player's record found in the player file.
#pragma once

#include <cstdint>

#include "gamedata/player_record.h"

namespace wmbls {

// A player's record as read, with its number in the file (from 1).
struct FoundPlayer {
  PlayerRecord record;
  int16_t recordNumber = 0;
};

}  // namespace wmbls
