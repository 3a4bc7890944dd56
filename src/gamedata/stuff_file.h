// The host game's item and level tables, read once from STUFF.DAT.
#pragma once

#include <cstdint>

#include "gamedata/stuff_tables.h"
#include "session/host_paths.h"

namespace wmbls {

StuffTables LoadStuffTables(GameFiles& files);

// The level tables at a level (a level outside 1..12 reads as 1).
int32_t PriceAtLevel(const StuffTables& stuff, int level);
int32_t ExperienceAtLevel(const StuffTables& stuff, int level);
int32_t MaxHitPointsAtLevel(const StuffTables& stuff, int level);

}  // namespace wmbls
