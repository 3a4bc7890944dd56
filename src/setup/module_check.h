// What an install finds of the module's directory before it lists the
// module: whether the directory is there at all, and which of the
// module's files are still missing in it.
#pragma once

#include <string>
#include <vector>

namespace wmbls {

class Disk;

struct ModuleDirectoryCheck {
  // Why the directory cannot be the module's ("does not exist", "is not a
  // directory"), or empty when it is there.
  std::string problem;
  // The module's files not in it, in the order of kModuleFiles.
  std::vector<std::string> missing;
};

// The start script the host's list names, and the sysop's three files.
inline const std::vector<std::string> kModuleFiles = {"WMBLS.EXE", "WIMBLEST.ANS", "INVENTS.DAT",
                                                      "GLITCH.DAT"};

// The module directory `moduleDirectory` (a prefix of file names, ending
// in its separator) on `disk`; names are found whatever their letter case.
ModuleDirectoryCheck CheckModuleDirectory(Disk& disk, const std::string& moduleDirectory);

// "WMBLS.EXE, GLITCH.DAT", for the line that names them.
std::string FileList(const std::vector<std::string>& files);

}  // namespace wmbls
