// The caller's own player record, as the visit holds it: a copy of the
// record with the money and experience as numbers, its number in the file,
// the level it gives, and the hold that keeps another node's visit of the
// same player out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gamedata/decimal_field.h"
#include "gamedata/player_record.h"
#include "platform/disk.h"

namespace wmbls {

struct CallerRecord {
  // The copy, but for the money on hand and the experience: those are
  // held below, and their text fields here are left empty.
  PlayerRecord player;
  DecimalField moneyOnHand;
  DecimalField experience;
  int16_t recordNumber = 0;
  int16_t level = 0;
  bool loaded = false;                   // the copy is the caller's, to be saved at the exit
  std::string address;                   // how Glitch addresses the caller
  std::unique_ptr<HeldLock> insideLock;  // the record, held for the visit
};

}  // namespace wmbls
