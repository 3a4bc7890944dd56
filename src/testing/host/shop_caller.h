// A fixture's caller standing in the shop, for tests of the shop's
// commands called one at a time.
#pragma once

#include <string>

#include "testing/gamedata/host_files.h"
#include "testing/host/host_fixture.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {

// Sets up the visit as the start-up leaves it: the caller's line open, the
// directories and news file known, the item tables read, the caller's
// record loaded (markers normalised) under `gameName`, the status line on.
void EnterShop(VisitRun& run, const std::string& gameName = "Bobby");

}  // namespace wmbls
