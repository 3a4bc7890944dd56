#include "shop/location_loop.h"

#include "core/exit.h"
#include "core/visit.h"

namespace wmbls {

// Until the shop's screens are in place the visit leaves after the title.
void LocationLoop(Visit& visit) { LeaveVisit(visit); }

}  // namespace wmbls
