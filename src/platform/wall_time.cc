#include "platform/wall_time.h"

#include <ctime>

namespace wmbls {

std::string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char time[32];
  char zone[8];
  size_t timeLength = std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &local);
  size_t zoneLength = std::strftime(zone, sizeof zone, "%z", &local);
  std::string stamp(time, timeLength);
  // strftime writes the zone as +0100; ISO 8601's extended form has a colon.
  if (zoneLength == 5) return stamp + std::string(zone, 3) + ":" + std::string(zone + 3, 2);
  return stamp + std::string(zone, zoneLength);
}

}  // namespace wmbls
