/*
 * Lays out module/ and data/ under a temporary root and passes file access to shared helpers. The
 * paths and the disk are built from root's path, so root has to be declared before them.
 */
#include "testing/platform/disk_rig.h"

#include <filesystem>

#include "testing/platform/file_modes.h"

namespace wmbls {

DiskRig::DiskRig()
    : moduleDir(root.path() + "module/"),
      dataDir(root.path() + "data/"),
      disk(MakeSystemDisk(root.path())) {
  std::filesystem::create_directories(moduleDir);
  std::filesystem::create_directories(dataDir);
}

void DiskRig::Write(const std::string& path, const std::string& contents) {
  WriteBytes(path, contents);
}

std::string DiskRig::Read(const std::string& path) const { return FileBytes(path); }

bool DiskRig::Exists(const std::string& path) const { return std::filesystem::exists(path); }

}  // namespace wmbls
