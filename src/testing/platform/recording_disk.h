// A Disk that passes every call on to another one, counts the writes and
// can be told to fail them, for tests of what a visit writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace wmbls {

// Thrown by a RecordingDisk told when the machine dies: nothing of the
// module catches it, as nothing of a process survives a power cut.
struct MachineDied {};

class RecordingDisk : public Disk {
 public:
  explicit RecordingDisk(Disk& inner) : inner_(inner) {}

  std::vector<std::string> writes;      // "WriteAt PLAYERS.DAT@240+240", "Append ...", ...
  bool failWrites = false;              // every write raises FileError
  std::string failWritesTo;             // writes whose note holds this raise FileError
  std::function<void()> beforeTryLock;  // another node's work just before a lock is tried
  size_t dieAtWrite = 0;                // the machine dies before this write (from 1)
  std::vector<std::string> reads;       // the path of every ReadFile

  std::string ReadFile(const std::string& path) override {
    reads.push_back(path);
    return inner_.ReadFile(path);
  }
  std::string ReadAt(const std::string& path, int64_t offset, size_t count) override {
    return inner_.ReadAt(path, offset, count);
  }
  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    Note("WriteAt " + path + "@" + std::to_string(offset) + "+" + std::to_string(data.size()));
    inner_.WriteAt(path, offset, data);
  }
  void Append(const std::string& path, const std::string& data) override {
    Note("Append " + path);
    inner_.Append(path, data);
  }
  // Noted as the Replace of the note, when it is about to be made, and an
  // Append once the note is written.
  void AppendPlaced(const std::string& path, const std::string& data,
                    const PlaceNote& note) override {
    inner_.AppendPlaced(path, data,
                        PlaceNote{note.path,
                                  [&](int64_t at) {
                                    std::string text = note.text(at);
                                    Note("Replace " + note.path);
                                    return text;
                                  },
                                  [&] {
                                    if (note.written) note.written();
                                    Note("Append " + path);
                                  }});
  }
  void Replace(const std::string& path, const std::string& data) override {
    Note("Replace " + path);
    inner_.Replace(path, data);
  }
  // Temporaries of dead processes are no change to the files.
  void SweepTemporaries(const std::string& path) override { inner_.SweepTemporaries(path); }
  void Remove(const std::string& path) override {
    Note("Remove " + path);
    inner_.Remove(path);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Note("Rename " + from + " " + to);
    inner_.Rename(from, to);
  }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  void Touch(const std::string& path) override { inner_.Touch(path); }
  void AppendLocked(const std::string& path, const std::string& data) override {
    Note("AppendLocked " + path);
    inner_.AppendLocked(path, data);
  }
  std::string ReadLocked(const std::string& path) override { return inner_.ReadLocked(path); }
  void DropPrefixLocked(const std::string& path, size_t count) override {
    Note("DropPrefixLocked " + path);
    inner_.DropPrefixLocked(path, count);
  }
  void RewriteLocked(const std::string& path,
                     const std::function<std::string(const std::string&)>& edit) override {
    Note("RewriteLocked " + path);
    inner_.RewriteLocked(path, edit);
  }
  // A lock is no change to the files: it is not noted as a write.
  std::unique_ptr<HeldLock> TryLock(const std::string& path) override {
    if (beforeTryLock) beforeTryLock();
    return inner_.TryLock(path);
  }
  std::unique_ptr<HeldLock> HoldLock(const std::string& path) override {
    return inner_.HoldLock(path);
  }

 private:
  void Note(const std::string& what) {
    if (dieAtWrite != 0 && writes.size() + 1 == dieAtWrite) {
      writes.push_back("died before " + what);
      throw MachineDied{};
    }
    if (failWrites || (!failWritesTo.empty() && what.find(failWritesTo) != std::string::npos))
      throw FileError("write refused: " + what);
    writes.push_back(what);
  }
  Disk& inner_;
};

}  // namespace wmbls
