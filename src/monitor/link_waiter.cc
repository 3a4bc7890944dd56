/*
 * Turns a deadline on the monotonic clock into a poll timeout and sleeps on descriptors that are
 * asked for afresh at each wait. Deadlines are absolute, so a wait that ended early can be
 * repeated with the same one.
 */
#include "monitor/link_waiter.h"

#include <cmath>
#include <utility>

#include "platform/clock.h"
#include "watch/monitor_socket.h"

namespace wmbls {
namespace {

// The poll timeout for `deadline`, in whole milliseconds rounded up; -1
// for no limit.
int TimeoutMs(Clock& clock, double deadline) {
  if (std::isinf(deadline)) return deadline > 0 ? -1 : 0;
  double left = deadline - clock.Monotonic();
  if (left <= 0) return 0;
  // Rounding down would make the last fraction of a millisecond a zero timeout and let a waiting
  // loop spin: 0.0004 s left gives 1, not 0.
  double ms = std::ceil(left * 1000);
  // Capped before the cast, as converting a double beyond int's range is undefined.
  return ms > 1e9 ? 1000000000 : static_cast<int>(ms);
}

class DescriptorWaiter : public Waiter {
 public:
  DescriptorWaiter(Clock& clock, std::function<std::vector<int>()> watched)
      : clock_(clock), watched_(std::move(watched)) {}

  void WaitUntil(double deadline, bool wakeOnInput) override {
    std::vector<int> fds;
    if (wakeOnInput) fds = watched_();
    WaitReadable(fds, TimeoutMs(clock_, deadline));
  }
  void WaitUntilWritable(double deadline) override {
    WaitReadable({}, TimeoutMs(clock_, deadline));
  }

 private:
  Clock& clock_;
  std::function<std::vector<int>()> watched_;
};

}  // namespace

std::unique_ptr<Waiter> MakeDescriptorWaiter(Clock& clock,
                                             std::function<std::vector<int>()> watched) {
  return std::make_unique<DescriptorWaiter>(clock, std::move(watched));
}

}  // namespace wmbls
