// A visit run against a host game laid out in a temporary directory
// (testing/gamedata/host_files.h), on the fake platform, for in-process
// tests of whole visits.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/random.h"
#include "platform/disk.h"
#include "platform/lock_wait.h"
#include "program/visit.h"
#include "shop/shop_visit.h"
#include "testing/gamedata/caller_rig.h"
#include "testing/gamedata/host_files.h"
#include "testing/platform/fake_platform.h"
#include "testing/platform/recording_disk.h"

namespace wmbls {

// One visit of a fixture's caller, on the fake platform.
class VisitRun : public FixtureRig {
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

  Platform platform;
  Visit visit;
  // The shop's parts of the visit, for tests of the shop's screens.
  ShopVisit shop = ShopOf(visit);

  // The local screen rows 1..25 joined with line breaks.
  std::string ScreenText();
};

}  // namespace wmbls
