// A Disk held in memory, for fuzz targets that run many thousand visits:
// names are found without regard to the case of a to z and with "\" or "/"
// between directories, as on the real disk; every directory exists; locks
// are always free, and what a placed append leaves in a lock file is kept
// under the lock file's name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/disk.h"
#include "platform/file_lock.h"
#include "platform/placed_append.h"

namespace wmbls {

class MemoryDisk : public Disk {
 public:
  // Relative names are taken from `currentDirectory` (ending in "/").
  explicit MemoryDisk(std::string currentDirectory) : current_(std::move(currentDirectory)) {}

  // The files by their folded names.
  std::map<std::string, std::string> files;

  void Put(const std::string& path, const std::string& data) { files[Key(path)] = data; }
  const std::string* Find(const std::string& path) const {
    auto found = files.find(Key(path));
    return found == files.end() ? nullptr : &found->second;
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
  void Append(const std::string& path, const std::string& data) override {
    Finish(path);
    files[Key(path)] += data;
  }
  // As on the real disk: the pointer in the lock file first, then the
  // note, the data, and the pointer cleared.
  void AppendPlaced(const std::string& path, const std::string& data,
                    const PlaceNote& note) override {
    Finish(path);
    int64_t at = Length(path);
    std::string text = note.text(at);
    files[Key(LockFileName(path))] = PlacedAppendText({at, data, Key(note.path), text});
    Replace(note.path, text);
    if (note.written) note.written();
    files[Key(path)] += data;
    files.erase(Key(LockFileName(path)));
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
  void AppendLocked(const std::string& path, const std::string& data) override {
    Append(path, data);
  }
  std::string ReadLocked(const std::string& path) override {
    Finish(path);
    return files[Key(path)];
  }
  void DropPrefixLocked(const std::string& path, size_t count) override {
    Finish(path);
    std::string& file = files[Key(path)];
    if (count >= file.size()) {
      files.erase(Key(path));
    } else {
      file.erase(0, count);
    }
  }
  void RewriteLocked(const std::string& path,
                     const std::function<std::string(const std::string&)>& edit) override {
    Finish(path);
    const std::string* found = Find(path);
    std::string edited = edit(found == nullptr ? std::string() : *found);
    if (edited.empty()) {
      files.erase(Key(path));
    } else {
      files[Key(path)] = edited;
    }
  }
  std::unique_ptr<HeldLock> TryLock(const std::string& path) override {
    Touch(path);
    return std::make_unique<HeldLock>();
  }
  std::unique_ptr<HeldLock> HoldLock(const std::string& path) override {
    Finish(path);
    return std::make_unique<HeldLock>();
  }

 private:
  int64_t Length(const std::string& path) const {
    const std::string* found = Find(path);
    return found == nullptr ? 0 : static_cast<int64_t>(found->size());
  }
  // What a placed append left in the file's lock file, finished as the
  // real disk finishes it.
  void Finish(const std::string& path) {
    const std::string* left = Find(LockFileName(path));
    if (left == nullptr) return;
    std::optional<std::string> data =
        DataToFinish(*left, Length(path), [this](const std::string& note) {
          const std::string* found = Find(note);
          return found == nullptr ? std::nullopt : std::optional<std::string>(*found);
        });
    files.erase(Key(LockFileName(path)));
    if (data) files[Key(path)] += *data;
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
  const std::string& Existing(const std::string& path) const {
    const std::string* found = Find(path);
    if (found == nullptr) throw FileError("cannot open " + path + ": No such file or directory");
    return *found;
  }

  std::string current_;
};

}  // namespace wmbls
