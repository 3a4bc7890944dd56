// Rewriting the host's list of modules and announcing the change.
#pragma once

#include <optional>
#include <string>

#include "setup/igm_list.h"

namespace wmbls {

class Disk;
class LocalScreen;
struct SetupPaths;

// The steps that both the menu and the command line take, in this order.
// Each raises FileError or ModuleError when it fails; what the steps before
// it did stays done.
//
// Adds the module's entry to IGM.DAT in the host directory (install) or
// takes every line of the module out of it, writing the new list through
// IGM.TMP (also when nothing changes). Nothing when IGM.DAT cannot be read:
// then nothing is written either.
std::optional<ListChange> RewriteList(Disk& disk, const SetupPaths& paths, bool install);
// The news file named by the host directory's QUORVEX.CFG (record 2).
std::string ReadNewsPath(Disk& disk, const std::string& hostDirectory);
// Tells the news that the shop opened (install) or closed.
void AnnounceListChange(Disk& disk, const std::string& newsFilePath, bool install);

// The menu's dialogue step: rewrites the list, reports what happened on the
// screen, announces a change in the news and waits for Enter. A missing
// IGM.DAT gets its own error screen and changes nothing. Other failures
// raise.
void UpdateList(LocalScreen& screen, const SetupPaths& paths, bool install);

}  // namespace wmbls
