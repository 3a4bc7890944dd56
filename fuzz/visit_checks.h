// What every fuzzed visit must leave: the player file keeps every record
// but the caller's byte for byte, and no record is cut short.
#pragma once

#include <cstdlib>
#include <string>

#include "gamedata/player_record.h"
#include "visit_host.h"

namespace wmbls {

inline void CheckPlayerFile(const VisitHost& host) {
  const std::string* after = host.disk.Find("/DATA/PLAYERS.DAT");
  const std::string& before = host.playersBefore;
  if (after == nullptr) {
    if (!before.empty()) std::abort();
    return;
  }
  if (after->size() < before.size()) std::abort();
  for (size_t at = 0; at + kPlayerRecordLength <= before.size(); at += kPlayerRecordLength) {
    int record = static_cast<int>(at / kPlayerRecordLength) + 1;
    if (record == host.callerRecord) continue;
    if (after->compare(at, kPlayerRecordLength, before, at, kPlayerRecordLength) != 0) std::abort();
  }
}

}  // namespace wmbls
