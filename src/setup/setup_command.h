// The installer without its menu: what a script or a package's maintainer
// script runs to add the module to a host game or take it out again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wmbls {

class Disk;

// Where the command's lines go: its report, and its failures.
struct CommandOutput {
  std::function<void(const std::string&)> say;       // standard output
  std::function<void(const std::string&)> complain;  // standard error
};

// Exit statuses of the command line.
inline constexpr int kCommandDone = 0;    // also when there was nothing to do
inline constexpr int kCommandFailed = 1;  // something could not be done
inline constexpr int kCommandMisused = 2;

// Runs one of
//   install <host dir> <module dir>   the menu's install, confirmed
//   remove <host dir>                 the menu's un-install, confirmed
//   --version, --help
// A directory is a prefix of file names as in the menu, but one given
// without its trailing separator is taken as the directory all the same.
int RunSetupCommand(Disk& disk, const std::vector<std::string>& args, const std::string& version,
                    const CommandOutput& output);

}  // namespace wmbls
