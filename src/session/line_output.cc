#include "session/line_output.h"

#include <algorithm>

#include "session/session.h"
#include "session/timer.h"

namespace wmbls {

void SendToCaller(Session& visit, std::string_view bytes) {
  SerialKit& serial = visit.io.serial;
  size_t done = serial.SendAvailable(bytes);
  if (done == bytes.size() || visit.line.stalled) return;
  double lastTaken = visit.io.clock.Monotonic();
  try {
    while (done < bytes.size()) {
      CheckCarrier(visit);
      double now = visit.io.clock.Monotonic();
      if (now - lastTaken >= kStalledLineSeconds) throw CarrierLost{};
      visit.io.waiter.WaitUntilWritable(
          std::min(NextTimerDeadline(visit), lastTaken + kStalledLineSeconds));
      SafePoint(visit);
      size_t taken = serial.SendAvailable(bytes.substr(done));
      if (taken > 0) lastTaken = visit.io.clock.Monotonic();
      done += taken;
    }
  } catch (...) {
    // The visit ends with the line still holding bytes back: its last
    // words must not wait on the line again.
    visit.line.stalled = true;
    throw;
  }
}

}  // namespace wmbls
