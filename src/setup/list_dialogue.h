// The install and un-install dialogues: the paths, their confirmation, and
// the change to the host's list of modules.
#pragma once

namespace wmbls {

class LocalScreen;
struct SetupPaths;

enum class DialogueEnd { kBackToMenu, kEndProgram };

// Asks for the host directory (and, to install, the module's directory)
// until the sysop confirms them, then changes the list. Escape at the
// confirmation clears the screen and ends the program.
DialogueEnd RunListDialogue(LocalScreen& screen, SetupPaths& paths, bool install);

}  // namespace wmbls
