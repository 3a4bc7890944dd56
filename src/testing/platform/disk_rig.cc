#include "testing/platform/disk_rig.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wmbls {

DiskRig::DiskRig()
    : moduleDir(root.path() + "module/"),
      dataDir(root.path() + "data/"),
      disk(MakeSystemDisk(root.path())) {
  std::filesystem::create_directories(moduleDir);
  std::filesystem::create_directories(dataDir);
}

void DiskRig::Write(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string DiskRig::Read(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool DiskRig::Exists(const std::string& path) const { return std::filesystem::exists(path); }

}  // namespace wmbls
