// Rewriting the host's list of modules and announcing the change.
#pragma once

namespace wmbls {

class LocalScreen;
struct SetupPaths;

// Adds the module's entry to IGM.DAT in the host directory (install) or
// takes every line of the module out of it, reports what happened,
// announces a change in the news and waits for Enter. A missing IGM.DAT
// gets its own error screen and changes nothing. Other failures raise.
void UpdateList(LocalScreen& screen, const SetupPaths& paths, bool install);

}  // namespace wmbls
