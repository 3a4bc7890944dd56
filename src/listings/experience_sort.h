// The listing's order: most experience first, by a gap-halving exchange
// sort whose order among equals is part of what the caller sees.
#pragma once

#include <cstdint>
#include <vector>

namespace wmbls {

// Sorts experience[1..n] (place 0 is not used) from most to least, moving
// order[i] along with experience[i]. Equal entries are exchanged too; only
// a strictly greater left entry stops an exchange.
void SortByExperience(std::vector<int32_t>& experience, std::vector<uint32_t>& order);

}  // namespace wmbls
