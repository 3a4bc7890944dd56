// The installer program: its menu, and the dialogues that add the module
// to the host game's list of in-game modules or take it out again.
#pragma once

#include <string>

#include "platform/platform.h"

namespace wmbls {

// The directories the sysop typed, used as plain prefixes of file names.
struct SetupPaths {
  std::string setupHostDirectory;
  std::string setupModuleDirectory;  // install only
};

// Runs the installer on the local console until the sysop leaves it or an
// error ends it. Returns the error lines shown last (the report, a line
// break and the error itself), or "" when none was: a console that gives
// the screen back at the end takes the lines with it.
std::string RunSetup(Platform& platform);

}  // namespace wmbls
