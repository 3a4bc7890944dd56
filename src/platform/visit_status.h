// What a running visit tells the sysop's monitor about itself.
#pragma once

#include <cstdint>
#include <string>

namespace wmbls {

struct VisitStatus {
  int node = -1;            // -1: not known yet
  std::string bbsUserName;  // code page 437
  std::string gameName;     // code page 437, without colour codes
  std::string place;        // "title", "outside", "counter", "buying", "chat", ...
  int32_t minutesLeft = 0;
  int32_t secondsLeft = 0;
  int32_t idleSeconds = 0;    // since the caller's current wait for a key began
  std::string hostDirectory;  // the board: the host game's directory, canonical
  bool operator==(const VisitStatus&) const = default;
};

}  // namespace wmbls
