// Sleeping until something happens.
#pragma once

#include <memory>

namespace wmbls {

class Clock;
class Console;
class SerialKit;

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Sleeps in the kernel until a local key or a caller byte may be waiting,
  // or until the monotonic clock reaches `deadline`, whichever comes first.
  // With wakeOnInput false it sleeps until the deadline whatever arrives.
  virtual void WaitUntil(double deadline, bool wakeOnInput = true) = 0;
  // Sleeps until the caller's line takes bytes again, or until `deadline`.
  virtual void WaitUntilWritable(double deadline) = 0;
};

std::unique_ptr<Waiter> MakeSystemWaiter(Clock& clock, Console& console, SerialKit& serial);

}  // namespace wmbls
