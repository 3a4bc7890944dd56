// The lock-file protocol of the files that several nodes share, kept once
// over any FileSystem (the system's, or a test's fake): every append, and
// every read, drop and rewrite of a file that nodes append to while one
// reads it, is made under the file's lock; a placed append leaves its
// pointer in the lock file while it is under way, and whoever takes the
// lock next finishes what a dead holder left there first.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/disk.h"
#include "platform/file_system.h"

namespace wmbls {

class LockedFiles : public Disk {
 public:
  explicit LockedFiles(std::unique_ptr<FileSystem> files) : files_(std::move(files)) {}

  FileSystem& Files() { return *files_; }

  std::string ReadFile(const std::string& path) override { return files_->ReadFile(path); }
  std::string ReadAt(const std::string& path, int64_t offset, size_t count) override {
    return files_->ReadAt(path, offset, count);
  }
  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    files_->WriteAt(path, offset, data);
  }
  void Replace(const std::string& path, const std::string& data) override {
    files_->Replace(path, data);
  }
  void SweepTemporaries(const std::string& path) override { files_->SweepTemporaries(path); }
  void Remove(const std::string& path) override { files_->Remove(path); }
  void Rename(const std::string& from, const std::string& to) override { files_->Rename(from, to); }
  bool Exists(const std::string& path) override { return files_->Exists(path); }
  void Touch(const std::string& path) override { files_->Touch(path); }
  std::unique_ptr<HeldLock> TryLock(const std::string& path) override {
    return files_->TryLock(path);
  }

  // Every file the module appends to is shared with other nodes.
  void Append(const std::string& path, const std::string& data) override;
  void AppendPlaced(const std::string& path, const std::string& data,
                    const PlaceNote& note) override;
  void AppendLocked(const std::string& path, const std::string& data) override {
    Append(path, data);
  }
  std::string ReadLocked(const std::string& path) override;
  void DropPrefixLocked(const std::string& path, size_t count) override;
  void RewriteLocked(const std::string& path,
                     const std::function<std::string(const std::string&)>& edit) override;
  std::unique_ptr<HeldLock> HoldLock(const std::string& path) override { return Guard(path); }

 private:
  // The file's lock, once what a placed append of a dead holder left in
  // the lock file is finished.
  std::unique_ptr<GuardLock> Guard(const std::string& path);

  std::unique_ptr<FileSystem> files_;
};

}  // namespace wmbls
