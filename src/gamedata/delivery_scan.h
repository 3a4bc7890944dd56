// Reading a delivery file: its five-line records, checked, in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamedata/deliveries.h"

namespace wmbls {

struct DeliveryScan {
  std::vector<Delivery> deliveries;  // the records that pass their checks
  std::vector<Delivery> handed;      // the records marked as handed over
  // One note per stretch of lines that could not be read as whole records
  // (a torn or cut-short record), naming the lines dropped.
  std::vector<std::string> damage;
};

// The records of a delivery file's text. A record that fails its checks is
// skipped; where the lines no longer fall into whole records (a record torn
// part way), reading starts again at the next line that begins a record
// passing its checks, so a broken record costs only itself.
DeliveryScan ScanDeliveries(std::string_view text);

}  // namespace wmbls
