// A board's node locks as this machine sees them. wmbls-launch holds
// NODE.<n>.LCK in the host directory (flock) for each visit it runs; where
// several machines share the directory, a node can be busy on another
// one, and the sysop's monitor, which sees only this machine's visits,
// lists it as such.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wmbls {

// What this machine can tell of a node's lock.
enum class NodeLock {
  kFree,
  kHeldHere,       // by a process that /proc/locks lists (as this process's
                   // PID namespace sees it, so a container is a machine of
                   // its own)
  kHeldElsewhere,  // by no process of this machine: another one's
};

// The node locks of `hostDirectory`, by node. A lock file that is not a
// plain file, or that cannot be opened or tried (another user's, a file
// system that refuses the lock), is left out: nothing is known of it.
// Nothing at all when the directory cannot be read.
std::optional<std::map<int, NodeLock>> NodeLocksIn(const std::string& hostDirectory);

// The nodes of `hostDirectory` whose locks are held elsewhere, in order.
std::vector<int> NodesHeldElsewhere(const std::string& hostDirectory);

// Whether `procLocks` (the text of /proc/locks) lists a lock held (not
// waited for) on the file of device `major`:`minor` and inode `inode`.
bool LockListed(const std::string& procLocks, unsigned major, unsigned minor, unsigned long inode);

}  // namespace wmbls
