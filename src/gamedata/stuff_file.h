// The host game's item and level tables, read once from STUFF.DAT.
#pragma once

#include <cstdint>

namespace wmbls {

struct Visit;

void LoadStuffTables(Visit& visit);

// The level tables at callerLevel (a level outside 1..12 reads as 1).
int32_t PriceAtLevel(const Visit& visit);
int32_t ExperienceAtLevel(const Visit& visit);
int32_t MaxHitPointsAtLevel(const Visit& visit);

}  // namespace wmbls
