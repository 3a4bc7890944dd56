// The counter's reader of a delivery file: any bytes give records that
// pass their checks, and notes of what was dropped.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gamedata/delivery_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wmbls::DeliveryScan scan =
      wmbls::ScanDeliveries(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const wmbls::Delivery& d : scan.deliveries) {
    int kind = static_cast<int>(d.kind);
    if (d.sender < 1 || d.sender > 999 || kind < 1 || kind > 3 || d.item < 0 || d.item > 4)
      std::abort();
  }
  return 0;
}
