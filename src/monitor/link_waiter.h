// The monitor's waits: until the sysop's terminal or a node's socket may
// have bytes, or until a time on the monotonic clock.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/waiter.h"

namespace wmbls {

// A waiter that wakes when one of the descriptors `watched` gives at the
// time (-1 entries are left out) is readable or has hung up, when the
// monotonic clock of `clock` reaches the deadline, or when a signal comes.
// An infinite deadline waits without a limit.
std::unique_ptr<Waiter> MakeDescriptorWaiter(Clock& clock,
                                             std::function<std::vector<int>()> watched);

}  // namespace wmbls
