// The options of make load's driver, as its command line gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "load/placement.h"

namespace wmbls {

struct LoadOptions {
  int nodes = 99;
  double seconds = 60;
  bool tcp = false;
  int patients = 0;  // 0: three for each node
  int kills = 10;    // per cent of the visits
  int hangups = 10;
  uint64_t seed = 0;  // 0: from the clock
  bool keep = false;
  bool expectEveryKind = false;
  std::string world;            // the directory to lay the host out in; empty: a new one
  std::vector<NodeHost> hosts;  // nodes placed on hosts of their own
};

// Throws std::runtime_error naming what is wrong with the arguments.
LoadOptions ParseLoadOptions(const std::vector<std::string>& args);

}  // namespace wmbls
