// A fixture's caller standing in the shop, for tests of the shop's
// commands called one at a time.
#pragma once

#include <string>
#include <string_view>

#include "testing/host/host_fixture.h"

namespace wmbls {

// Sets up the visit as the start-up leaves it: the caller's line open, the
// directories and news file known, the item tables read, the caller's
// record loaded (markers normalised) under `gameName`, the status line on.
void EnterShop(VisitRun& run, const std::string& gameName = "Bobby");

// The five lines of one delivery record, each ended by CR LF.
std::string DeliveryText(const std::string& sender, const std::string& senderName,
                         const std::string& kind, const std::string& item,
                         const std::string& message);

// True when the caller has received `colourText` as ShowText converts it.
bool CallerSaw(const VisitRun& run, std::string_view colourText);

}  // namespace wmbls
