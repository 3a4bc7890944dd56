// For the fuzz targets of the host's small files: a visit's state on the
// fake platform over an in-memory host, and a routine run as the visit runs
// it, under its error handlers, until the program would end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/random.h"
#include "program/run_visit.h"
#include "program/visit.h"
#include "testing/platform/fake_platform.h"
#include "testing/platform/memory_disk.h"

namespace wmbls {

struct FileReaderRun {
  explicit FileReaderRun(std::vector<double> fractions = {0.0})
      : disk("/HOST/"),
        random(std::move(fractions)),
        platform(world.Make(disk)),
        visit(platform, random) {
    visit.paths.hostDataDirectory = "/DATA/";
    visit.paths.moduleDirectory = "/MODULE/";
    world.DropCarrier();  // a routine that waits for a key ends there
  }
  // Runs `routine` under the visit's error handling; the exit code.
  int Run(std::function<void()> routine) { return RunVisit(visit, std::move(routine)); }

  MemoryDisk disk;
  FakeWorld world;
  FixedRandom random;
  Platform platform;
  Visit visit;
};

}  // namespace wmbls
