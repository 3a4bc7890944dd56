// Who is on the node and how far the visit has come: what the status line
// and the sysop's monitors show of it.
#pragma once

#include <cstdint>
#include <string>

namespace wmbls {

// How far the visit has come, for the sysop's monitor.
enum class VisitStage { kStarting, kTitle, kShop };

struct VisitLabel {
  int16_t node = 0;
  std::string bbsUserName;
  std::string callerName = "IGM";  // the game name, with its colour codes
  VisitStage stage = VisitStage::kStarting;
  // Where the caller is in the shop, by the shop's own name for the place.
  std::string shopPlace = "outside";
};

}  // namespace wmbls
