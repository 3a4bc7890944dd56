// Waiting for a lock that another process holds, never without end: a wait
// tries again and again, sleeping in the kernel between tries, and gives up
// after kLockWaitSeconds, or at once when a stop signal arrives or the
// caller's line is lost. Any local user could otherwise hold a visit, or
// the installer, for as long as they liked.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace wmbls {

class Clock;
class SerialKit;
class Waiter;

// How long a lock is waited for before the step that needs it fails.
inline constexpr double kLockWaitSeconds = 10;

class LockWait {
 public:
  virtual ~LockWait() = default;
  // Seconds on a steady clock.
  virtual double Now() = 0;
  // Sleeps in the kernel until `deadline`; a signal may end it sooner.
  virtual void SleepUntil(double deadline) = 0;
  // Why the wait is to end now (a stop signal, the caller's line lost), or
  // empty text.
  virtual std::string BrokenOff() = 0;
  // The longest wait, in seconds.
  virtual double Limit() { return kLockWaitSeconds; }
};

// Runs `take` until it answers true, sleeping between tries. Answers empty
// text when it did, else why the wait ended without it ("another process
// has held it for 10 seconds", "the wait was broken off: ...").
std::string WaitForLock(LockWait& wait, const std::function<bool()>& take);

// The machine's own: the steady clock, a sleep in poll(), and the stop
// signals (InstallStopSignals).
LockWait& SystemLockWait();

// A program's platform: its clock and waiter (the fake ones in tests), its
// stop signals and its caller's line.
std::unique_ptr<LockWait> MakePlatformLockWait(Clock& clock, Waiter& waiter, SerialKit& serial);

}  // namespace wmbls
