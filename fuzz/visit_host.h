// A host game held in memory for the fuzz targets that run a visit: the
// files of a small host (a remote caller "Bob Jones", game name Bobby, with
// a card from Alice waiting), any of which a target may replace, and one
// visit of it on the fake platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/platform/memory_disk.h"

namespace wmbls {

// The files a target may replace, by number.
extern const std::vector<std::string> kVisitHostFiles;

class VisitHost {
 public:
  VisitHost();

  MemoryDisk disk;

  // Runs one visit: the caller types `keys` one byte per wait and then
  // hangs up; `fractions` feed the random draws. Returns the exit code.
  int Visit(std::string_view keys, std::vector<double> fractions);

  // The player file before the visit, and the record the caller had.
  std::string playersBefore;
  int callerRecord = 0;
};

}  // namespace wmbls
