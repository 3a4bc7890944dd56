// The local time of day as a report line carries it.
#pragma once

#include <string>

namespace wmbls {

// Now, in ISO 8601 with the zone: 2026-12-22T10:00:00+01:00.
std::string LocalTimeStamp();

}  // namespace wmbls
