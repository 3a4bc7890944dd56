#include "session/line_output.h"

#include <algorithm>

#include "session/caller_line.h"
#include "session/timer.h"
#include "session/visit_end.h"

namespace wmbls {

void SendToCaller(CallerLine& line, std::string_view bytes) {
  SerialKit& serial = line.serial;
  size_t done = serial.SendAvailable(bytes);
  if (done == bytes.size() || line.stalled) return;
  double lastTaken = line.timer.clock.Monotonic();
  try {
    while (done < bytes.size()) {
      CheckCarrier(line);
      double now = line.timer.clock.Monotonic();
      if (now - lastTaken >= kStalledLineSeconds) throw CarrierLost{};
      line.timer.waiter.WaitUntilWritable(
          std::min(NextTimerDeadline(line.timer), lastTaken + kStalledLineSeconds));
      SafePoint(line.timer);
      size_t taken = serial.SendAvailable(bytes.substr(done));
      if (taken > 0) lastTaken = line.timer.clock.Monotonic();
      done += taken;
    }
  } catch (...) {
    // The visit ends with the line still holding bytes back: its last
    // words must not wait on the line again.
    line.stalled = true;
    throw;
  }
}

}  // namespace wmbls
