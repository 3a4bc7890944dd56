// Rewriting the host's list of modules and announcing the change.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "setup/igm_list.h"

namespace wmbls {

class Disk;
class HeldLock;
class LocalScreen;
struct SetupPaths;

// The steps that both the menu and the command line take, in this order.
// Each raises FileError or ModuleError when it fails; what the steps before
// it did stays done.
//
// The lock of IGM.DAT in the host directory (IGM.DAT.LCK), held from the
// list's read until its change is in the news, so that of two installers at
// once the second reads what the first wrote (and says so) and the news
// tells the changes in the order they were made. Nothing when there is no
// IGM.DAT. Raises FileError when another process holds it longer than a
// lock is waited for.
std::unique_ptr<HeldLock> LockList(Disk& disk, const SetupPaths& paths);
// With the list's lock held: adds the module's entry to IGM.DAT (install)
// or takes every line of the module out of it, replacing the list
// atomically through a temporary file of this run's own (also when nothing
// changes). Nothing when IGM.DAT cannot be read: then nothing is written
// either. Raises FileError for an IGM.DAT longer than a list of modules
// (kLongestModuleList), read no further than that, and for a module
// directory (install) or a news file's directory that other users may
// write in.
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
