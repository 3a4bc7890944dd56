/*
 * Tells which nodes of a host directory are locked, and whether from this machine or another.
 * NodeLocksIn goes through the directory, tries a shared lock on each node's lock file and, where
 * that is refused, looks for the file's device and inode in /proc/locks. That list holds only what
 * this kernel knows of, so a lock refused but not listed counts as held elsewhere.
 */
#include "platform/node_locks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

namespace wmbls {
namespace {

// The node of a name "NODE.<n>.LCK", or 0.
int NodeOfLockFile(const std::string& name) {
  const std::string head = "NODE.", tail = ".LCK";
  // At least one character must stand between head and tail, so stoi below never gets empty text.
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return 0;
  std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  // Five digits at most keep stoi within an int. "NODE.12.LCK" gives 12; "NODE.0.LCK" gives 0 and
  // is passed over like a foreign name.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

std::string ProcLocks() {
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[8192];
  ssize_t n = 0;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// Whether some process holds a lock on the file: a shared lock of ours is
// refused. (Ours, had, goes again at once.) Nothing when the lock cannot
// be tried.
std::optional<bool> Held(int fd) {
  for (;;) {
    // Only an exclusive lock refuses a shared one, so two such probes do not take each other for a
    // holder.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      flock(fd, LOCK_UN);
      return false;
    }
    if (errno == EWOULDBLOCK) return true;
    if (errno != EINTR) return std::nullopt;
  }
}

}  // namespace

bool LockListed(const std::string& procLocks, unsigned major, unsigned minor, unsigned long inode) {
  char file[64];
  // Device 8:1 with inode 123 gives " 08:01:123 "; the closing space keeps it from matching inode
  // 1234.
  std::snprintf(file, sizeof file, " %02x:%02x:%lu ", major, minor, inode);
  std::istringstream lines(procLocks);
  std::string line;
  // A line with "->" is a process still waiting for a lock, not a holder.
  while (std::getline(lines, line))
    if (line.find("->") == std::string::npos && line.find(file) != std::string::npos) return true;
  return false;
}

// Nothing when the directory cannot be opened; an empty map when it has no node's lock file.
std::optional<std::map<int, NodeLock>> NodeLocksIn(const std::string& hostDirectory) {
  std::string directory =
      hostDirectory.empty() || hostDirectory.back() == '/' ? hostDirectory : hostDirectory + "/";
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::map<int, NodeLock> nodes;
  std::string locks;
  bool locksRead = false;
  while (dirent* entry = readdir(dir)) {
    int node = NodeOfLockFile(entry->d_name);
    if (node == 0) continue;
    std::string path = directory + entry->d_name;
    // O_NONBLOCK keeps a FIFO of that name from blocking the open; O_NOFOLLOW refuses a symbolic
    // link.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat file {};
    std::optional<bool> held;
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) held = Held(fd);
    close(fd);
    if (!held) continue;
    if (!*held) {
      nodes[node] = NodeLock::kFree;
      continue;
    }
    // Read at the first refused lock, then used for the rest of the scan.
    if (!locksRead) {
      locks = ProcLocks();
      locksRead = true;
    }
    nodes[node] = LockListed(locks, major(file.st_dev), minor(file.st_dev), file.st_ino)
                      ? NodeLock::kHeldHere
                      : NodeLock::kHeldElsewhere;
  }
  closedir(dir);
  return nodes;
}

// Empty also when the directory cannot be opened.
std::vector<int> NodesHeldElsewhere(const std::string& hostDirectory) {
  std::vector<int> nodes;
  if (std::optional<std::map<int, NodeLock>> locks = NodeLocksIn(hostDirectory))
    for (const auto& [node, lock] : *locks)
      if (lock == NodeLock::kHeldElsewhere) nodes.push_back(node);
  return nodes;
}

}  // namespace wmbls
