/*
 * Probes the disk for the module's directory first and its files second, so a wrong path yields a
 * problem and only an existing directory yields a list of missing files.
 */
#include "setup/module_check.h"

#include "platform/disk.h"

namespace wmbls {

ModuleDirectoryCheck CheckModuleDirectory(Disk& disk, const std::string& moduleDirectory) {
  ModuleDirectoryCheck check;
  // Trailing separators go, so the first probe asks for the bare name, be it file or directory; a
  // lone "/" stays.
  std::string bare = moduleDirectory;
  while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\')) bare.pop_back();
  // "." below the name is there only when the name is a directory.
  if (!disk.Exists(bare.empty() ? "." : bare)) {
    check.problem = "does not exist";
    return check;
  }
  // "C:\WMBLS" is joined with a backslash; a path with any "/" gets "/".
  char separator = moduleDirectory.find('\\') != std::string::npos &&
                           moduleDirectory.find('/') == std::string::npos
                       ? '\\'
                       : '/';
  std::string prefix = bare + separator;
  if (!disk.Exists(prefix + ".")) {
    check.problem = "is not a directory";
    return check;
  }
  for (const std::string& file : kModuleFiles)
    if (!disk.Exists(prefix + file)) check.missing.push_back(file);
  return check;
}

std::string FileList(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& file : files) list += (list.empty() ? "" : ", ") + file;
  return list;
}

}  // namespace wmbls
