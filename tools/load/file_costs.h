// What the module's file calls cost where the load's host lies (a local
// disk, or a network file system shared by hosts): each call made as the
// module makes it, through the platform's disk, many times in a row.
#pragma once

#include <filesystem>
#include <string>

namespace wmbls {

struct FileCosts {
  int count = 0;       // calls of each kind
  double record = 0;   // a record written in place and flushed (ms, median)
  double lock = 0;     // a lock file's lock taken and let go
  double replace = 0;  // a file written beside, flushed, renamed over, the directory flushed
  double append = 0;   // lines appended under the lock, flushed
};

// Made in a new directory under `directory`, removed again.
FileCosts MeasureFileCosts(const std::filesystem::path& directory, int count);

// "record write 0.05 ms, lock and unlock ..." on one line.
std::string DescribeFileCosts(const FileCosts& costs);

}  // namespace wmbls
