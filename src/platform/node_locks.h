// A board's node locks as this machine sees them. wmbls-launch holds
// NODE.<n>.LCK in the host directory (flock) for each visit it runs; where
// several machines share the directory, a node can be busy on another
// one, and the sysop's monitor, which sees only this machine's visits,
// lists it as such.
#pragma once

#include <string>
#include <vector>

namespace wmbls {

// The nodes whose lock file in `hostDirectory` is held, but by no process
// of this machine: none that /proc/locks lists (as this process's PID
// namespace sees it, so a container is a machine of its own). Empty when
// the directory cannot be read.
std::vector<int> NodesHeldElsewhere(const std::string& hostDirectory);

// Whether `procLocks` (the text of /proc/locks) lists a lock held (not
// waited for) on the file of device `major`:`minor` and inode `inode`.
bool LockListed(const std::string& procLocks, unsigned major, unsigned minor, unsigned long inode);

}  // namespace wmbls
