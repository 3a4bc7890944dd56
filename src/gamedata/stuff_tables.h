// The host game's item and level tables, read once from STUFF.DAT.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace wmbls {

struct StuffTables {
  std::array<std::string, 13> defenseNames;  // 0..12; 0 is "no defence"
  std::array<std::string, 13> defenseNotes;
  std::array<std::string, 13> weaponNames;  // 0..12; 0 is "no weapon"
  std::array<std::string, 13> weaponNotes;
  std::array<int32_t, 13> maxHitPointsByLevel{};  // 1..12
  std::array<int32_t, 13> priceByLevel{};         // 1..12
  std::array<int32_t, 13> experienceByLevel{};    // 1..12
};

}  // namespace wmbls
