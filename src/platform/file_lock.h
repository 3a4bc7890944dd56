// An exclusive lock held on an empty lock file beside a shared file.
//
// The lock file is created when missing and never renamed or removed, so
// every process that locks it locks the same file, on a local disk and on
// NFS alike. The lock is an open-file-description lock where the kernel has
// them (a POSIX record lock otherwise); the kernel releases it when the
// descriptor is closed or the process dies, so a crash never leaves it held.
#pragma once

#include <memory>
#include <string>

#include "platform/disk.h"

namespace wmbls {

class FileLock : public HeldLock {
 public:
  // Waits until the lock on `lockPath` is ours. Raises FileError, naming
  // `guarded` (the file the lock is for), when the lock file cannot be made
  // or locked.
  FileLock(const std::string& lockPath, const std::string& guarded);
  ~FileLock() override;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The lock when nobody else holds it, else nothing; does not wait.
  static std::unique_ptr<FileLock> TryTake(const std::string& lockPath);

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

// The name of the lock file that guards `path`.
inline std::string LockFileName(const std::string& path) { return path + ".LCK"; }

}  // namespace wmbls
