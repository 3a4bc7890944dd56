// A directory of a test's own on the real disk, with a module/ and a data/
// directory in it, and the system's disk over it: for tests of the steps
// that read the host's and the module's files, below the host fixtures.
#pragma once

#include <memory>
#include <string>

#include "platform/disk.h"
#include "testing/platform/temp_dir.h"

namespace wmbls {

class DiskRig {
 public:
  DiskRig();

  TempDir root;
  std::string moduleDir;  // absolute, ending in "/"
  std::string dataDir;
  std::unique_ptr<Disk> disk;

  void Write(const std::string& path, const std::string& contents);  // absolute
  std::string Read(const std::string& path) const;
  bool Exists(const std::string& path) const;
};

}  // namespace wmbls
