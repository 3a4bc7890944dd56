// A Disk that passes every call on to another one but refuses to create,
// change or remove anything outside a test's own directory, so that a
// damaged file naming some other place cannot make a test write beyond its
// temporary directory. Reads go anywhere (tests read the sample files).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/disk.h"

namespace wmbls {

class ConfinedDisk : public Disk {
 public:
  // Relative paths are taken from `currentDirectory`, as the inner disk
  // takes them; `root` ends in "/".
  ConfinedDisk(std::unique_ptr<Disk> inner, std::string currentDirectory, std::string root)
      : inner_(std::move(inner)), current_(std::move(currentDirectory)), root_(std::move(root)) {}

  std::string ReadFile(const std::string& path) override { return inner_->ReadFile(path); }
  std::string ReadAt(const std::string& path, int64_t offset, size_t count) override {
    return inner_->ReadAt(path, offset, count);
  }
  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    Inside(path).WriteAt(path, offset, data);
  }
  void Append(const std::string& path, const std::string& data) override {
    Inside(path).Append(path, data);
  }
  void AppendPlaced(const std::string& path, const std::string& data,
                    const PlaceNote& note) override {
    Inside(note.path);
    Inside(path).AppendPlaced(path, data, note);
  }
  void Replace(const std::string& path, const std::string& data) override {
    Inside(path).Replace(path, data);
  }
  void SweepTemporaries(const std::string& path) override { Inside(path).SweepTemporaries(path); }
  void Remove(const std::string& path) override { Inside(path).Remove(path); }
  void Rename(const std::string& from, const std::string& to) override {
    Inside(from);
    Inside(to).Rename(from, to);
  }
  bool Exists(const std::string& path) override { return inner_->Exists(path); }
  void Touch(const std::string& path) override { Inside(path).Touch(path); }
  void AppendLocked(const std::string& path, const std::string& data) override {
    Inside(path).AppendLocked(path, data);
  }
  std::string ReadLocked(const std::string& path) override { return Inside(path).ReadLocked(path); }
  void DropPrefixLocked(const std::string& path, size_t count) override {
    Inside(path).DropPrefixLocked(path, count);
  }
  void RewriteLocked(const std::string& path,
                     const std::function<std::string(const std::string&)>& edit) override {
    Inside(path).RewriteLocked(path, edit);
  }
  std::unique_ptr<HeldLock> TryLock(const std::string& path) override {
    return Inside(path).TryLock(path);
  }
  std::unique_ptr<HeldLock> HoldLock(const std::string& path) override {
    return Inside(path).HoldLock(path);
  }

 private:
  // The inner disk, once the path is known to stay under the root.
  Disk& Inside(const std::string& path) {
    std::string real =
        std::filesystem::path(ResolvePath(current_, path)).lexically_normal().string();
    if (real.compare(0, root_.size(), root_) != 0)
      throw FileError("outside the test's directory: " + path);
    return *inner_;
  }

  std::unique_ptr<Disk> inner_;
  std::string current_;
  std::string root_;
};

}  // namespace wmbls
