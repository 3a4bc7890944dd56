// Damaged versions of a good file, for tests that the programs survive
// whatever a broken disk or a careless editor leaves in their files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wmbls {

// One damaged version: what was done to the file, and its bytes.
struct DamagedFile {
  std::string label;
  std::string bytes;
};

// The file emptied; cut at a range of offsets; NULs and bytes 128-255 put
// in; a line of 100000 characters added; absurd numbers (far too large,
// negative, not numbers at all) in place of its numbers; and `mutations`
// random changes drawn from `seed`. The same list for the same arguments.
std::vector<DamagedFile> DamagedVersions(const std::string& good, uint32_t seed,
                                         int mutations = 25);

}  // namespace wmbls
