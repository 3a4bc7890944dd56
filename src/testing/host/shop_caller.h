// A fixture's caller standing in the shop, for tests of the shop's
// commands called one at a time.
#pragma once

#include <string>

#include "testing/gamedata/host_files.h"
#include "testing/host/host_fixture.h"
#include "testing/shop/shop_rig.h"

namespace wmbls {

// The caller's line open, then the visit as TakeShopCaller
// (testing/gamedata/caller_rig.h) leaves it.
void EnterShop(VisitRun& run, const std::string& gameName = "Bobby");

}  // namespace wmbls
