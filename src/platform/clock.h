// The time of day, the date and a steady clock for the one-second timer.
#pragma once

#include <memory>
#include <string>

namespace wmbls {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with fractions.
  virtual double SecondsSinceMidnight() = 0;
  // Today's local date as mm-dd-yyyy.
  virtual std::string Today() = 0;
  // Seconds on a clock that never jumps; only differences matter.
  virtual double Monotonic() = 0;
};

// The machine's clock, through the C library's local time.
std::unique_ptr<Clock> MakeSystemClock();

}  // namespace wmbls
