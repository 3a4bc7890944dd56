#include <poll.h>

#include <cerrno>
#include <cmath>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/waiter.h"

namespace wmbls {
namespace {

class SystemWaiter : public Waiter {
 public:
  SystemWaiter(Clock& clock, Console& console, SerialKit& serial)
      : clock_(clock), console_(console), serial_(serial) {}

  void WaitUntil(double deadline, bool wakeOnInput) override {
    console_.Refresh();
    double remaining = deadline - clock_.Monotonic();
    if (remaining <= 0) return;
    // Bytes already in the serial kit's buffer leave its descriptor quiet,
    // and so does a line found hung up (the kit then leaves it out); a stop
    // request or the hang-up should reach the module's next test at once.
    if (StopRequested() || (wakeOnInput && (serial_.CharWaiting() || serial_.CarrierLost())))
      return;
    pollfd fds[2];
    nfds_t count = 0;
    if (wakeOnInput) {
      for (int fd : {console_.InputFd(), serial_.InputFd()}) {
        if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
      }
    }
    int timeout = static_cast<int>(std::ceil(remaining * 1000.0));
    // A signal ends the sleep early (EINTR); the caller's loop looks again.
    poll(fds, count, timeout);
  }

  void WaitUntilWritable(double deadline) override {
    console_.Refresh();
    double remaining = deadline - clock_.Monotonic();
    if (remaining <= 0 || StopRequested() || serial_.CarrierLost()) return;
    pollfd fds[1];
    nfds_t count = 0;
    if (serial_.OutputFd() >= 0) fds[count++] = pollfd{serial_.OutputFd(), POLLOUT, 0};
    poll(fds, count, static_cast<int>(std::ceil(remaining * 1000.0)));
  }

 private:
  Clock& clock_;
  Console& console_;
  SerialKit& serial_;
};

}  // namespace

std::unique_ptr<Waiter> MakeSystemWaiter(Clock& clock, Console& console, SerialKit& serial) {
  return std::make_unique<SystemWaiter>(clock, console, serial);
}

}  // namespace wmbls
