// A caller of a host laid out by the host fixture, below the program: the
// parts of a visit the game's data needs (the line's parts, where the files
// are and the disk over them, the caller's record, the item tables, the
// random source), named as a whole visit names them, on the platform's
// fakes and the real disk of the fixture's directories.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "gamedata/caller_record.h"
#include "gamedata/player_file.h"
#include "gamedata/shop_markers.h"
#include "gamedata/stuff_file.h"
#include "gamedata/stuff_tables.h"
#include "platform/disk.h"
#include "platform/lock_wait.h"
#include "session/host_paths.h"
#include "testing/gamedata/host_files.h"
#include "testing/platform/fake_platform.h"
#include "testing/platform/recording_disk.h"
#include "testing/session/line_rig.h"

namespace wmbls {

struct CallerParts : LineParts {
  CallerParts(FakeWorld& world, Disk& disk, RandomSource& randomSource)
      : LineParts(world), files{disk, paths}, random(randomSource) {}

  HostPaths paths;
  GameFiles files;
  CallerRecord caller;
  StuffTables stuff;
  RandomSource& random;
};

// What a rig of a fixture's caller stands on: the fake platform, and the
// real disk of the fixture's directories under a recorder.
class FixtureRig {
 public:
  FixtureRig(HostFixture& fixture, std::vector<double> fractions);
  FixtureRig(const FixtureRig&) = delete;
  FixtureRig& operator=(const FixtureRig&) = delete;

  HostFixture& host;
  FakeWorld world;
  // Locks held by other processes are waited for on the fake clock.
  std::unique_ptr<LockWait> lockWait;
  // The real disk on the fixture's directories; no path outside them.
  std::unique_ptr<Disk> systemDisk;
  std::unique_ptr<Disk> disk;  // what the rig's caller uses: `recorder` over systemDisk
  RecordingDisk& recorder;
  FixedRandom random;

  // Bytes the caller received, and the local screen's rows.
  const std::string& Sent() const { return world.serial.sent; }
  std::string Row(int row) { return world.console.Screen().RowText(row); }
};

class CallerRig : public FixtureRig {
 public:
  explicit CallerRig(HostFixture& fixture, std::vector<double> fractions = {0.0});

  CallerParts visit;

  // The caller's line open, as after the start-up.
  void OpenLine();
  // The caller's record as the way out of the visit writes it.
  PlayerRecord CallerCopy() const;
};

// Sets up the parts of a caller (a rig's or a whole visit's) as the
// start-up leaves them once the line is open: the directories and news
// file known, the item tables read, the caller's record loaded (markers
// normalised) under `gameName`, the status line on.
template <class Parts>
void TakeShopCaller(Parts& visit, const HostFixture& host, const std::string& gameName) {
  visit.paths.moduleDirectory = host.moduleDir;
  visit.paths.hostDataDirectory = host.dataDir;
  visit.paths.newsFilePath = host.dataDir + "NEWS.TXT";
  visit.stuff = LoadStuffTables(visit.files);
  visit.label.callerName = gameName;
  TakeCallerCopy(visit.caller, FindPlayer(visit.files, gameName).value_or(FoundPlayer{}));
  NormaliseShopMarkers(visit.caller.player);
  visit.caller.loaded = true;
  visit.timer.statusLine = true;
}

// The caller's line open, then the parts as TakeShopCaller leaves them.
void EnterShop(CallerRig& run, const std::string& gameName = "Bobby");

}  // namespace wmbls
