// The files as the system keeps them, one job a call: open, read, write,
// append, lock, rename, sync, list and remove, with DOS names mapped onto
// the Linux file system. The lock-file protocol that nodes sharing files
// keep (the appends under a file's lock, what a placed append leaves in the
// lock file, the locked reads and drops) is no part of it: LockedFiles
// (platform/locked_files.h) keeps it, over the real files and over the
// tests' fakes alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/disk.h"

namespace wmbls {

// The lock of the lock file that guards a shared file, held while it
// lives, and what the lock file holds: empty, but while a placed append is
// under way (platform/placed_append.h).
class GuardLock : public HeldLock {
 public:
  virtual std::string Left() const = 0;
  // Puts `text` in the lock file, in one write at its start, on the disk
  // before it returns; raises FileError naming the guarded file when it
  // cannot.
  virtual void Leave(const std::string& text) = 0;
  // Empties the lock file again.
  virtual void Clear() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole file. Raises FileError when it cannot be read.
  virtual std::string ReadFile(const std::string& path) = 0;
  // Up to `count` bytes from `offset`; fewer at the end of the file.
  virtual std::string ReadAt(const std::string& path, int64_t offset, size_t count) = 0;
  // One positioned write at `offset`, on the disk before it counts as done;
  // creates a missing file. A write that fails leaves the bytes it covered
  // as they were.
  virtual void WriteAt(const std::string& path, int64_t offset, const std::string& data) = 0;
  // Adds `data` at the end, creating a missing file, whole or not at all,
  // on the disk before it counts as done; takes no lock.
  virtual void AppendWhole(const std::string& path, const std::string& data) = 0;
  // Creates the file or replaces it atomically with `data`.
  virtual void Replace(const std::string& path, const std::string& data) = 0;
  // Removes what processes that no longer run left of replacements of
  // `path`.
  virtual void SweepTemporaries(const std::string& path) = 0;
  // Removes the file; the removal is made to last.
  virtual void Remove(const std::string& path) = 0;
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Creates the file empty when it is missing.
  virtual void Touch(const std::string& path) = 0;
  // The file's length; 0 when it is missing.
  virtual int64_t Length(const std::string& path) = 0;
  // The name by which every node finds `path` (from any directory).
  virtual std::string SharedName(const std::string& path) = 0;
  // An exclusive lock on the lock file `path` (created empty when missing,
  // never removed), or nothing when another process holds it.
  virtual std::unique_ptr<HeldLock> TryLock(const std::string& path) = 0;
  // The lock of the lock file guarding `path` (its name + ".LCK"), waited
  // for as every lock is (bounded; platform/lock_wait.h): raises LockNotHad
  // naming the file when another process holds it longer,
  // LockWaitBrokenOff when the wait is broken off, FileError otherwise.
  virtual std::unique_ptr<GuardLock> LockGuard(const std::string& path) = 0;
};

}  // namespace wmbls
