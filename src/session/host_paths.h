// Where the visit finds the host's and the module's files.
#pragma once

#include <string>

#include "platform/disk.h"

namespace wmbls {

struct HostPaths {
  std::string moduleDirectory;  // in capitals, as the texts show it
  // The same directory as the command line spelt it, case kept: where the
  // module's files are opened, so that a report names the path as given.
  // Empty (a visit set up by hand): moduleDirectory.
  std::string moduleDirectoryAsGiven;
  std::string hostDataDirectory;
  std::string newsFilePath;

  // The path of a file in the module's directory, to open.
  std::string ModuleFile(const std::string& fileName) const {
    return (moduleDirectoryAsGiven.empty() ? moduleDirectory : moduleDirectoryAsGiven) + fileName;
  }
};

// The disk with the directories on it: what a step that reads or writes
// the game's files is handed.
struct GameFiles {
  Disk& disk;
  const HostPaths& paths;
};

}  // namespace wmbls
