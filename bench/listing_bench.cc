// The patient listing up to its first page: the name list and the player
// file read, every entry looked up and sorted, the first rows shown, until
// the listing waits for a key.
#include <benchmark/benchmark.h>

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
      ShowPatientListing(run.visit);
    } catch (const FirstPageShown&) {
      ++pages;
    }
  }
  if (pages != state.iterations() ||
      run.world.serial.sent.find("PresS AnY KeY") == std::string::npos)
    state.SkipWithError("the listing did not stop at its first page");
}

}  // namespace

BENCHMARK(BM_ListingFirstPage)->Apply(PlayerCounts)->Unit(benchmark::kMillisecond);

}  // namespace wmbls
