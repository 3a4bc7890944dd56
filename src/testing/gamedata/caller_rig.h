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

class CallerRig {
 public:
  explicit CallerRig(HostFixture& fixture, std::vector<double> fractions = {0.0});
  CallerRig(const CallerRig&) = delete;
  CallerRig& operator=(const CallerRig&) = delete;

  HostFixture& host;
  FakeWorld world;
  // Locks held by other processes are waited for on the fake clock.
  std::unique_ptr<LockWait> lockWait;
  // The real disk on the fixture's directories; no path outside them.
  std::unique_ptr<Disk> systemDisk;
  std::unique_ptr<Disk> disk;  // what the parts use: `recorder` over systemDisk
  RecordingDisk& recorder;
  FixedRandom random;
  CallerParts visit;

  // The caller's line open, as after the start-up.
  void OpenLine();
  // The caller's record as the way out of the visit writes it.
  PlayerRecord CallerCopy() const;
  const std::string& Sent() const { return world.serial.sent; }
  std::string Row(int row) { return world.console.Screen().RowText(row); }
};

// Sets up the parts as the start-up leaves them: the caller's line open,
// the directories and news file known, the item tables read, the caller's
// record loaded (markers normalised) under `gameName`, the status line on.
void EnterShop(CallerRig& run, const std::string& gameName = "Bobby");

}  // namespace wmbls
