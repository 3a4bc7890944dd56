#include "listings/experience_sort.h"

#include <cstddef>
#include <utility>

namespace wmbls {

// Shell's gaps (half the count, then halved) make this the one step of a
// listing whose cost grows faster than the number of entries.
void SortByExperience(std::vector<int32_t>& experience, std::vector<uint32_t>& order) {
  size_t count = experience.size() - 1;
  if (count <= 1) return;
  for (size_t gap = count / 2; gap > 0; gap /= 2) {
    for (size_t i = gap + 1; i <= count; ++i) {
      for (size_t j = i - gap; j > 0;) {
        if (experience[j] > experience[j + gap]) break;
        std::swap(experience[j], experience[j + gap]);
        std::swap(order[j], order[j + gap]);
        j = j > gap ? j - gap : 0;
      }
    }
  }
}

}  // namespace wmbls
