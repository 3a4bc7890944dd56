// File services with DOS names mapped onto the Linux file system, as the
// module's steps use them.
//
// Every call opens the file, does one job and closes it again, so that the
// other nodes sharing the host's files always see whole operations. The
// disks that the system and the tests give are LockedFiles
// (platform/locked_files.h): the lock-file protocol over a FileSystem, the
// system's or a fake's (platform/file_system.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/cut_short.h"

namespace wmbls {

// Raised by every file service that cannot do its job.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by every file service for a file it will not use: one in a
// directory that other users may write in, a link another user may have
// planted, a FIFO (platform/safe_files.h). The file may well be there.
class RefusedFile : public FileError {
 public:
  using FileError::FileError;
};

// Raised when a lock was not had within the bounded wait (another process
// held it all along): the step that needed it was not made, and the visit
// can go on without it.
class LockNotHad : public FileError {
 public:
  using FileError::FileError;
};

// A lock held for as long as this object lives (the system releases it
// when the process ends, however it ends).
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

// The note a placed append (Disk::AppendPlaced) writes before its data.
struct PlaceNote {
  std::string path;
  std::function<std::string(int64_t)> text;  // the note, given the place
  // Told once the note is written, just before the data goes (for tests in
  // which the machine dies there).
  std::function<void()> written;
};

// How long Disk::TryLock tries again before another process counts as
// holding the lock.
inline constexpr double kDeadHolderGrace = 0.5;

class Disk {
 public:
  virtual ~Disk() = default;
  // The whole file. Raises FileError when it cannot be read. This read and
  // ReadAt take no lock: on the real disk each is made again a few times
  // when the file is found stale or missing, as a file that another
  // machine has just replaced may be on a network file system.
  virtual std::string ReadFile(const std::string& path) = 0;
  // Up to `count` bytes from `offset`; fewer at the end of the file.
  virtual std::string ReadAt(const std::string& path, int64_t offset, size_t count) = 0;
  // One positioned write of `data` at `offset`, on the disk before it counts
  // as done; creates a missing file. A write that fails leaves the bytes it
  // covered as they were.
  virtual void WriteAt(const std::string& path, int64_t offset, const std::string& data) = 0;
  // Adds `data` at the end of the file, creating a missing file, under the
  // exclusive lock of the file's lock file (its name + ".LCK"). All or
  // nothing: an append that fails leaves the file exactly as it was.
  virtual void Append(const std::string& path, const std::string& data) = 0;
  // Append, for a step that must be able to tell later whether `data` went
  // in: under the same lock, `note.path` is replaced by the text that
  // `note.text` makes of the file's length (where `data` is about to go),
  // and then `data` is appended there. Should the process die between the
  // two, the next operation under that lock (on any node) appends `data`
  // at that place first, when the file still ends there and the note still
  // holds that text. When `note.text` or the note's write raises, nothing
  // is appended now.
  virtual void AppendPlaced(const std::string& path, const std::string& data,
                            const PlaceNote& note) = 0;
  // Creates the file or replaces it atomically with `data`.
  virtual void Replace(const std::string& path, const std::string& data) = 0;
  // Removes what processes that no longer run (killed while writing, say)
  // left of replacements of `path` (Replace does so itself first), for a
  // file that may not be replaced again.
  virtual void SweepTemporaries(const std::string& path) = 0;
  // Removes the file; the removal is made to last.
  virtual void Remove(const std::string& path) = 0;
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Creates the file empty when it is missing.
  virtual void Touch(const std::string& path) = 0;

  // Operations under the same lock, for files that several nodes append to
  // while one reads and then removes what it has read. AppendLocked is
  // Append. Like Append and HoldLock, each first finishes what a placed
  // append whose process died left under the lock.
  virtual void AppendLocked(const std::string& path, const std::string& data) = 0;
  virtual std::string ReadLocked(const std::string& path) = 0;
  // Removes the first `count` bytes; the file goes when nothing is left.
  virtual void DropPrefixLocked(const std::string& path, size_t count) = 0;
  // Replaces the file's contents (empty when it is missing) by what `edit`
  // makes of them, with `edit` called while the lock is held; the file goes
  // when nothing is left, and stays untouched when nothing changes.
  virtual void RewriteLocked(const std::string& path,
                             const std::function<std::string(const std::string&)>& edit) = 0;

  // An exclusive lock on the lock file `path` (created empty when missing,
  // never removed), or nothing when another process holds it. The real
  // disk tries again for kDeadHolderGrace seconds first: on a network file
  // system the lock of a process that has just died may stand for some
  // milliseconds more.
  virtual std::unique_ptr<HeldLock> TryLock(const std::string& path) = 0;
  // The exclusive lock of the file's lock file (its name + ".LCK"), for a
  // step that reads, changes and replaces the file as one. Waits for it as
  // every lock is waited for (bounded; see platform/lock_wait.h) and raises
  // LockNotHad naming the file when another process holds it longer,
  // LockWaitBrokenOff when the wait is broken off, FileError otherwise.
  virtual std::unique_ptr<HeldLock> HoldLock(const std::string& path) = 0;
};

// The real disk. Relative paths are taken from `currentDirectory` (the host
// game's directory). "\" and "/" both separate directories, and each name is
// found without regard to the case of the letters a to z.
// Every write is closed and checked; appends and replacements are flushed
// to the disk before they count as done. A lock held by another process is
// waited for on the machine's clock, ended early by a stop signal.
std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory);

class FileSync;
// The same, flushing and closing through `sync` (for tests that fail them).
std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory, FileSync& sync);

class LockWait;
// The same, waiting for locks as `wait` says: a visit's platform, whose
// clock and waiter tests replace, and whose lost line ends the wait.
std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory, LockWait& wait);

// The Linux path that a DOS-style name resolves to under `currentDirectory`.
std::string ResolvePath(const std::string& currentDirectory, const std::string& dosPath);

}  // namespace wmbls
