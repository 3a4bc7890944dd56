// The patient listing up to its first page: the name list and the player
// file read, every entry looked up and sorted, the first rows shown, until
// the listing waits for a key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "listings/experience_sort.h"
#include "listings/listings.h"
#include "patients.h"
#include "sizes.h"

namespace wmbls {
namespace {

// Thrown at the listing's first wait for a key, to end the measured pass.
struct FirstPageShown {};

void BM_ListingFirstPage(benchmark::State& state) {
  PatientHost patients(static_cast<int>(state.range(0)));
  VisitRun& run = *patients.run;
  int pages = 0;
  for (auto _ : state) {
    run.world.serial.sent.clear();
    run.world.serial.sends.clear();
    run.recorder.reads.clear();
    run.world.Do([] { throw FirstPageShown{}; });
    try {
      ShowPatientListing(run.visit.line, run.visit.files);
    } catch (const FirstPageShown&) {
      ++pages;
    }
  }
  if (pages != state.iterations() ||
      run.world.serial.sent.find("PresS AnY KeY") == std::string::npos)
    state.SkipWithError("the listing did not stop at its first page");
}

// The listing's sort alone, on the same players' experience in the file's
// order; each iteration sorts a fresh copy (copying costs about 1 per cent).
void BM_ExperienceSort(benchmark::State& state) {
  std::vector<int32_t> drawn = PatientHost::Experience(static_cast<int>(state.range(0)));
  drawn.insert(drawn.begin(), 0);  // place 0 is not used
  std::vector<int32_t> experience;
  std::vector<uint32_t> order(drawn.size());
  for (auto _ : state) {
    experience = drawn;
    std::iota(order.begin(), order.end(), 0u);
    SortByExperience(experience, order);
    benchmark::DoNotOptimize(experience.data());
    benchmark::DoNotOptimize(order.data());
  }
  if (!std::is_sorted(experience.begin() + 1, experience.end(), std::greater<>()))
    state.SkipWithError("the experience did not come out sorted");
}

}  // namespace

BENCHMARK(BM_ListingFirstPage)->Apply(PlayerCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExperienceSort)->Apply(PlayerCounts)->Unit(benchmark::kMicrosecond);

}  // namespace wmbls
