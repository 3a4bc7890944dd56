#include "platform/lock_wait.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/waiter.h"

namespace wmbls {
namespace {

// The first pause between tries, and the longest: a lock held only for an
// append is free again within milliseconds, and a waiter that slept longer
// would keep missing the moments it is free while other nodes take turns.
constexpr double kFirstPause = 0.001;
constexpr double kLongestPause = 0.02;

std::string StopReason() { return StopRequested() ? "a stop signal arrived" : ""; }

class MachineLockWait : public LockWait {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void SleepUntil(double deadline) override {
    double remaining = deadline - Now();
    if (remaining <= 0 || StopRequested()) return;
    // A signal ends the sleep early (EINTR); the wait then looks again.
    poll(nullptr, 0, static_cast<int>(std::ceil(remaining * 1000.0)));
  }
  std::string BrokenOff() override { return StopReason(); }
};

class PlatformLockWait : public LockWait {
 public:
  PlatformLockWait(Clock& clock, Waiter& waiter, SerialKit& serial)
      : clock_(clock), waiter_(waiter), serial_(serial) {}
  double Now() override { return clock_.Monotonic(); }
  // Caller bytes do not end the sleep: they wait for the visit to read them.
  void SleepUntil(double deadline) override { waiter_.WaitUntil(deadline, false); }
  std::string BrokenOff() override {
    std::string stop = StopReason();
    if (!stop.empty()) return stop;
    return serial_.CarrierLost() ? "the caller's line was lost" : "";
  }

 private:
  Clock& clock_;
  Waiter& waiter_;
  SerialKit& serial_;
};

std::string Seconds(double seconds) {
  std::ostringstream text;
  text << seconds;
  return text.str();
}

}  // namespace

std::string WaitForLock(LockWait& wait, const std::function<bool()>& take) {
  const double deadline = wait.Now() + wait.Limit();
  double pause = kFirstPause;
  for (;;) {
    if (take()) return {};
    std::string broken = wait.BrokenOff();
    if (!broken.empty()) return "the wait was broken off: " + broken;
    double now = wait.Now();
    if (now >= deadline) {
      return "another process has held it for " + Seconds(wait.Limit()) + " seconds";
    }
    wait.SleepUntil(std::min(deadline, now + pause));
    pause = std::min(2 * pause, kLongestPause);
  }
}

LockWait& SystemLockWait() {
  static MachineLockWait wait;
  return wait;
}

std::unique_ptr<LockWait> MakePlatformLockWait(Clock& clock, Waiter& waiter, SerialKit& serial) {
  return std::make_unique<PlatformLockWait>(clock, waiter, serial);
}

}  // namespace wmbls
