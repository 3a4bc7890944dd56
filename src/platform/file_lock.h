// An exclusive lock held on a lock file beside a shared file (empty but
// while a placed append is under way under it).
//
// The lock file is created when missing and never renamed or removed, so
// every process that locks it locks the same file, on a local disk and on
// NFS alike. The lock is an open-file-description lock where the kernel has
// them (a POSIX record lock otherwise); the kernel releases it when the
// descriptor is closed or the process dies, so a crash never leaves it held.
//
// A lock file gives nothing to other users (see OpenLockFile), and a wait
// for a lock is bounded (LockWait), so that no local user can hold a node,
// a player or a gift by locking a file they can open.
#pragma once

#include <memory>
#include <string>

#include "platform/disk.h"

namespace wmbls {

class FileSync;
class LockWait;

class FileLock : public HeldLock {
 public:
  // Waits, as `wait` allows, until the lock on `lockPath` is ours. Raises,
  // naming `guarded` (the file the lock is for), LockNotHad when another
  // process holds it longer, LockWaitBrokenOff when the wait is broken off,
  // and FileError when the lock file cannot be made or locked.
  FileLock(const std::string& lockPath, const std::string& guarded, LockWait& wait);
  ~FileLock() override;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The lock when nobody else holds it, else nothing; does not wait.
  static std::unique_ptr<FileLock> TryTake(const std::string& lockPath);

  // What the lock file holds: nothing, or what a placed append left in it
  // while under way (platform/placed_append.h).
  std::string Left() const;
  // Puts `text` in the lock file, in one write at its start, on the disk
  // (flushed through `sync`) before it returns. Raises FileError naming
  // `guarded` when it cannot.
  void Leave(const std::string& text, FileSync& sync, const std::string& guarded) const;
  // Empties the lock file again.
  void Clear() const;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// Opens the lock file at `lockPath` for reading and writing, creating it
// when missing, with no access for other users: mode 0600, or 0660 when the
// directory is shared with a group of this process (group-writable, and of
// one of its groups), the group then being the directory's. A lock file of
// ours found with other modes (made by an older version) is given these.
// A link there is followed only as platform/safe_files.h allows; when it is
// not, or a FIFO stands there, `refusal` (when given) says so.
// Close-on-exec unless `keepOnExec`. Answers the descriptor, or -1 with
// errno set.
int OpenLockFile(const std::string& lockPath, bool keepOnExec = false,
                 std::string* refusal = nullptr);

// The name of the lock file that guards `path`.
inline std::string LockFileName(const std::string& path) { return path + ".LCK"; }

}  // namespace wmbls
