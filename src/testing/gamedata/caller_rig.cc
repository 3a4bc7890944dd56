/*
 * Joins the fake platform, the fixture's real directories and the parts of a visit into a caller
 * that tests can act on.
 */
#include "testing/gamedata/caller_rig.h"

#include <utility>

#include "testing/platform/confined_disk.h"

namespace wmbls {

// Members are initialised in the order the class declares them, and this relies on it: the lock
// wait needs the world, the system disk needs the lock wait, and the recorder refers to the object
// that disk owns.
FixtureRig::FixtureRig(HostFixture& fixture, std::vector<double> fractions)
    : host(fixture),
      lockWait(MakePlatformLockWait(world.clock, world, world.serial)),
      systemDisk(std::make_unique<ConfinedDisk>(MakeSystemDisk(fixture.hostDir, *lockWait),
                                                fixture.hostDir, fixture.RootDir())),
      disk(std::make_unique<RecordingDisk>(*systemDisk)),
      recorder(static_cast<RecordingDisk&>(*disk)),
      random(std::move(fractions)) {}

CallerRig::CallerRig(HostFixture& fixture, std::vector<double> fractions)
    : FixtureRig(fixture, std::move(fractions)), visit(world, *disk, random) {}

void CallerRig::OpenLine() {
  world.serial.open = true;
  visit.line.remote = true;
}

// Goes through the record's bytes and parses them again, so a test sees what the file format
// keeps.
PlayerRecord CallerRig::CallerCopy() const {
  return ParsePlayerRecord(CallerRecordBytes(visit.caller, visit.label.callerName));
}

void EnterShop(CallerRig& run, const std::string& gameName) {
  run.OpenLine();
  TakeShopCaller(run.visit, run.host, gameName);
}

}  // namespace wmbls
