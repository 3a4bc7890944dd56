#include "testing/gamedata/caller_rig.h"

#include <utility>

#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "testing/platform/confined_disk.h"

namespace wmbls {

CallerRig::CallerRig(HostFixture& fixture, std::vector<double> fractions)
    : host(fixture),
      lockWait(MakePlatformLockWait(world.clock, world, world.serial)),
      systemDisk(std::make_unique<ConfinedDisk>(MakeSystemDisk(fixture.hostDir, *lockWait),
                                                fixture.hostDir, fixture.RootDir())),
      disk(std::make_unique<RecordingDisk>(*systemDisk)),
      recorder(static_cast<RecordingDisk&>(*disk)),
      random(std::move(fractions)),
      visit(world, *disk, random) {}

void CallerRig::OpenLine() {
  world.serial.open = true;
  visit.line.remote = true;
}

PlayerRecord CallerRig::CallerCopy() const {
  return ParsePlayerRecord(CallerRecordBytes(visit.caller, visit.label.callerName));
}

void EnterShop(CallerRig& run, const std::string& gameName) {
  CallerParts& visit = run.visit;
  run.OpenLine();
  visit.paths.moduleDirectory = run.host.moduleDir;
  visit.paths.hostDataDirectory = run.host.dataDir;
  visit.paths.newsFilePath = run.host.dataDir + "NEWS.TXT";
  visit.stuff = LoadStuffTables(visit.files);
  visit.label.callerName = gameName;
  TakeCallerCopy(visit.caller, FindPlayer(visit.files, gameName).value_or(FoundPlayer{}));
  NormaliseShopMarkers(visit.caller.player);
  visit.caller.loaded = true;
  visit.timer.statusLine = true;
}

}  // namespace wmbls
