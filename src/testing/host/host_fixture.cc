/*
 * Joins a host fixture to the fake platform and runs visits on it through RunVisit, either whole
 * from a command tail or as a single routine.
 */
#include "testing/host/host_fixture.h"

#include <utility>

#include "program/run_visit.h"

namespace wmbls {

// The base comes first: platform is built from its world and disk, and visit from platform.
VisitRun::VisitRun(HostFixture& fixture, std::vector<double> fractions)
    : FixtureRig(fixture, std::move(fractions)),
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
