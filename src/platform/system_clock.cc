/*
 * Reads the system's clocks: local wall time for the time of day and the date, a monotonic count
 * for intervals.
 */
#include <cstdio>
#include <ctime>

#include "platform/clock.h"

namespace wmbls {
namespace {

class SystemClock : public Clock {
 public:
  double SecondsSinceMidnight() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // 01:02:03.5 gives 3600 + 120 + 3 + 0.5 = 3723.5.
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(now.tv_nsec) / 1e9;
  }

  std::string Today() override {
    time_t seconds = time(nullptr);
    tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900: 2 and 124 print as 03 and 2024.
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900);
    return text;
  }

  double Monotonic() override {
    timespec now{};
    // Setting the system time doesn't make this clock jump.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace wmbls
