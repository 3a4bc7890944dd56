// A host game laid out in a temporary directory, and a visit run against it
// on the fake platform, for in-process tests of whole visits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "gamedata/player_record.h"
#include "platform/disk.h"
#include "platform/lock_wait.h"
#include "program/visit.h"
#include "shop/shop_visit.h"
#include "testing/platform/fake_platform.h"
#include "testing/platform/recording_disk.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {

// One player for a fixture: the fields tests usually care about, the rest
// filled with recognisable host data.
PlayerRecord MakePlayer(const std::string& name, const std::string& sex, int level,
                        const std::string& money = "1000", const std::string& experience = "500");

// The host's directory (host/), its data directory (data/) and the module's
// directory (module/), with every file a visit needs: a remote caller on
// COM1 called "Bob Jones" whose game name is "Bobby", 25 minutes left.
class HostFixture {
 public:
  HostFixture();

  std::string hostDir;  // absolute, ending in "/"
  std::string dataDir;
  std::string moduleDir;

  void Write(const std::string& path, const std::string& contents);  // absolute
  std::string Read(const std::string& path) const;
  bool Exists(const std::string& path) const;

  void WritePlayers(const std::vector<PlayerRecord>& players);
  void WriteNameList(const std::vector<std::string>& lines);
  // A node's modem file for a caller on a port (0 = local) with FOSSIL.
  void WriteModem(const std::string& userName, int port = 1, int useFossil = 1, int node = 0);
  void WriteTimeLeft(const std::string& contents, int node = 0);
  // The player file's record r (1-based) as bytes.
  std::string PlayerBytes(int r) const;

  // A STUFF.DAT with level 1 price 100 and experience 50, rising by level.
  static std::string StuffDat();

  // The directory that holds the three, ending in "/".
  const std::string& RootDir() const { return root_.path(); }

 private:
  TempDir root_;
};

// One visit of a fixture's caller, on the fake platform.
class VisitRun {
 public:
  explicit VisitRun(HostFixture& fixture, std::vector<double> fractions = {0.0});
  // Runs the visit with the given tail ("N0 #<module directory>" by default).
  int Run(const std::string& tail = "");
  std::string DefaultTail() const;
  // Runs one routine the way a visit runs it, under the error handler in
  // force, until the program would end.
  int RunRoutine(std::function<void()> routine);
  // For tests of single routines: the caller's line open, as after start-up.
  void OpenLine();

  HostFixture& host;
  FakeWorld world;
  // Locks held by other processes are waited for on the fake clock.
  std::unique_ptr<LockWait> lockWait;
  // The real disk on the fixture's directories; no path outside them.
  std::unique_ptr<Disk> systemDisk;
  std::unique_ptr<Disk> disk;  // what the visit uses: `recorder` over systemDisk
  RecordingDisk& recorder;
  FixedRandom random;
  Platform platform;
  Visit visit;
  // The shop's parts of the visit, for tests of the shop's screens.
  ShopVisit shop = ShopOf(visit);

  // Bytes the caller received, and the local screen's rows.
  const std::string& Sent() const { return world.serial.sent; }
  std::string Row(int row) { return world.console.Screen().RowText(row); }
  // The local screen rows 1..25 joined with line breaks.
  std::string ScreenText();
};

// A remote caller on an open line, as after the start-up, for tests of the
// input routines.
struct RemoteLine {
  RemoteLine() { run.OpenLine(); }
  HostFixture host;
  VisitRun run{host};
  FakeWorld& world = run.world;
  Visit& visit = run.visit;
};

}  // namespace wmbls
