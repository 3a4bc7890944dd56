// Placeholder until the terminal handling lands: no stop requests.
#include "platform/signals.h"

namespace wmbls {

void InstallStopSignals() {}
bool StopRequested() { return false; }

}  // namespace wmbls
