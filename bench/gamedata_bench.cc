// The two lookups every visit makes at start-up, at the far end of the file:
// the search reads every record before it finds the last one.
#include <benchmark/benchmark.h>

#include <optional>

#include "gamedata/name_list.h"
#include "gamedata/player_file.h"
#include "patients.h"
#include "sizes.h"

namespace wmbls {
namespace {

void BM_FindPlayer(benchmark::State& state) {
  PatientHost patients(static_cast<int>(state.range(0)));
  VisitRun& run = *patients.run;
  std::string last = PatientHost::GameName(patients.count - 1);
  std::optional<FoundPlayer> found;
  for (auto _ : state) {
    found = FindPlayer(run.visit.files, last);
    benchmark::DoNotOptimize(found);
    run.recorder.reads.clear();
  }
  if (!found || found->record.name != last) state.SkipWithError("the last patient was not found");
}

void BM_LookupGameName(benchmark::State& state) {
  PatientHost patients(static_cast<int>(state.range(0)));
  VisitRun& run = *patients.run;
  std::string user = PatientHost::UserName(patients.count - 1);
  std::string name;
  for (auto _ : state) {
    name = LookupGameName(run.visit.files, user, [] {});
    benchmark::DoNotOptimize(name);
    run.recorder.reads.clear();
  }
  if (name != PatientHost::GameName(patients.count - 1))
    state.SkipWithError("the last caller was not found");
}

}  // namespace

BENCHMARK(BM_FindPlayer)->Apply(PlayerCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupGameName)->Apply(PlayerCounts)->Unit(benchmark::kMicrosecond);

}  // namespace wmbls
