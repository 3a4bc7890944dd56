// A Disk held in memory, for fuzz targets that run many thousand visits:
// names are found without regard to the case of a to z and with "\" or "/"
// between directories, as on the real disk; every directory exists; locks
// are always free. The lock-file protocol is the real disk's own
// (platform/locked_files.h) over files in memory: what a placed append
// leaves in a lock file is kept under the lock file's name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/disk.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/locked_files.h"

namespace wmbls {

// The files in memory, by their folded names.
class MemoryFiles : public FileSystem {
 public:
  explicit MemoryFiles(std::string currentDirectory) : current_(std::move(currentDirectory)) {}

  std::map<std::string, std::string> files;

  const std::string* Find(const std::string& path) const {
    auto found = files.find(Key(path));
    return found == files.end() ? nullptr : &found->second;
  }
  std::string Key(const std::string& path) const {
    if (path.find('\0') != std::string::npos) throw FileError("no such file");
    std::string full =
        !path.empty() && (path[0] == '/' || path[0] == '\\') ? path : current_ + path;
    std::string key;
    for (char c : full) {
      char k = c == '\\' ? '/' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      if (k == '/' && !key.empty() && key.back() == '/') continue;
      key += k;
    }
    return key;
  }

  std::string ReadFile(const std::string& path) override { return Existing(path); }
  std::string ReadAt(const std::string& path, int64_t offset, size_t count) override {
    const std::string& data = Existing(path);
    if (offset < 0 || static_cast<size_t>(offset) >= data.size()) return {};
    return data.substr(static_cast<size_t>(offset), count);
  }
  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    if (offset < 0 || offset > (int64_t{1} << 24)) throw FileError("cannot write " + path);
    std::string& file = files[Key(path)];
    size_t at = static_cast<size_t>(offset);
    if (file.size() < at + data.size()) file.resize(at + data.size(), '\0');
    file.replace(at, data.size(), data);
  }
  void AppendWhole(const std::string& path, const std::string& data) override {
    files[Key(path)] += data;
  }
  void Replace(const std::string& path, const std::string& data) override {
    files[Key(path)] = data;
  }
  // A replacement here is never half made.
  void SweepTemporaries(const std::string& /*path*/) override {}
  void Remove(const std::string& path) override {
    if (files.erase(Key(path)) == 0) throw FileError("cannot remove " + path);
  }
  void Rename(const std::string& from, const std::string& to) override {
    std::string data = Existing(from);
    files.erase(Key(from));
    files[Key(to)] = data;
  }
  bool Exists(const std::string& path) override { return Find(path) != nullptr; }
  void Touch(const std::string& path) override { files[Key(path)]; }
  int64_t Length(const std::string& path) override {
    const std::string* found = Find(path);
    return found == nullptr ? 0 : static_cast<int64_t>(found->size());
  }
  std::string SharedName(const std::string& path) override { return Key(path); }
  std::unique_ptr<HeldLock> TryLock(const std::string& path) override {
    Touch(path);
    return std::make_unique<HeldLock>();
  }
  // The lock file's text is kept under its name while a pointer is in it.
  std::unique_ptr<GuardLock> LockGuard(const std::string& path) override {
    return std::make_unique<MemoryGuard>(*this, Key(LockFileName(path)));
  }

 private:
  class MemoryGuard : public GuardLock {
   public:
    MemoryGuard(MemoryFiles& files, std::string key) : files_(files), key_(std::move(key)) {}
    std::string Left() const override {
      auto found = files_.files.find(key_);
      return found == files_.files.end() ? std::string() : found->second;
    }
    void Leave(const std::string& text) override { files_.files[key_] = text; }
    void Clear() override { files_.files.erase(key_); }

   private:
    MemoryFiles& files_;
    std::string key_;
  };

  const std::string& Existing(const std::string& path) const {
    const std::string* found = Find(path);
    if (found == nullptr) throw FileError("cannot open " + path + ": No such file or directory");
    return *found;
  }

  std::string current_;
};

class MemoryDisk : public LockedFiles {
 public:
  // Relative names are taken from `currentDirectory` (ending in "/").
  explicit MemoryDisk(std::string currentDirectory)
      : LockedFiles(std::make_unique<MemoryFiles>(std::move(currentDirectory))),
        memory_(static_cast<MemoryFiles&>(Files())),
        files(memory_.files) {}

  void Put(const std::string& path, const std::string& data) { files[memory_.Key(path)] = data; }
  const std::string* Find(const std::string& path) const { return memory_.Find(path); }

 private:
  MemoryFiles& memory_;

 public:
  // The files by their folded names.
  std::map<std::string, std::string>& files;
};

}  // namespace wmbls
