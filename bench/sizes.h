// The numbers of players every size-dependent benchmark runs with.
#pragma once

#include <benchmark/benchmark.h>

namespace wmbls {

inline void PlayerCounts(benchmark::internal::Benchmark* benchmark) {
  for (int count : {100, 999, 5000}) benchmark->Arg(count);
}

}  // namespace wmbls
