#include "testing/host/host_fixture.h"

#include <utility>

#include "program/run_visit.h"
#include "testing/platform/confined_disk.h"

namespace wmbls {

VisitRun::VisitRun(HostFixture& fixture, std::vector<double> fractions)
    : host(fixture),
      lockWait(MakePlatformLockWait(world.clock, world, world.serial)),
      systemDisk(std::make_unique<ConfinedDisk>(MakeSystemDisk(fixture.hostDir, *lockWait),
                                                fixture.hostDir, fixture.RootDir())),
      disk(std::make_unique<RecordingDisk>(*systemDisk)),
      recorder(static_cast<RecordingDisk&>(*disk)),
      random(std::move(fractions)),
      platform(world.Make(*disk)),
      visit(platform, random) {}

void VisitRun::OpenLine() {
  world.serial.open = true;
  visit.line.remote = true;
}

std::string VisitRun::DefaultTail() const { return "N0 #" + host.moduleDir; }

int VisitRun::Run(const std::string& tail) {
  visit.commandTail = tail.empty() ? DefaultTail() : tail;
  return RunVisit(visit);
}

int VisitRun::RunRoutine(std::function<void()> routine) {
  return RunVisit(visit, std::move(routine));
}

std::string VisitRun::ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += Row(row) + "\n";
  return text;
}

}  // namespace wmbls
