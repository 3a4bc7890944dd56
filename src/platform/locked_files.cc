#include "platform/locked_files.h"

#include <optional>
#include <utility>

#include "platform/placed_append.h"

namespace wmbls {

// The data of the dead holder's placed append goes in when the file still
// ends at its place and its note still says so; the pointer is cleared in
// any case. Should the append fail, the pointer stays for the next holder,
// and the step fails.
std::unique_ptr<GuardLock> LockedFiles::Guard(const std::string& path) {
  std::unique_ptr<GuardLock> lock = files_->LockGuard(path);
  std::string left = lock->Left();
  if (left.empty()) return lock;
  std::optional<std::string> data = DataToFinish(
      left, files_->Length(path), [this](const std::string& note) -> std::optional<std::string> {
        try {
          return files_->ReadFile(note);
        } catch (const FileError&) {
          return std::nullopt;  // no note that could hold the text
        }
      });
  if (data) files_->AppendWhole(path, *data);
  lock->Clear();
  return lock;
}

void LockedFiles::Append(const std::string& path, const std::string& data) {
  std::unique_ptr<GuardLock> lock = Guard(path);
  files_->AppendWhole(path, data);
}

// The pointer goes into the lock file before the note, and is cleared only
// once the data is in: a process that dies, or a step that fails, in
// between leaves it for the next holder to finish.
void LockedFiles::AppendPlaced(const std::string& path, const std::string& data,
                               const PlaceNote& note) {
  std::unique_ptr<GuardLock> lock = Guard(path);
  // Only writers that take the lock are kept from the end meanwhile.
  int64_t at = files_->Length(path);
  std::string text = note.text(at);
  std::string notePath = files_->SharedName(note.path);
  lock->Leave(PlacedAppendText({at, data, notePath, text}));
  files_->Replace(notePath, text);
  if (note.written) note.written();
  files_->AppendWhole(path, data);
  lock->Clear();
}

// A file read under its lock is made when missing, and read empty.
std::string LockedFiles::ReadLocked(const std::string& path) {
  std::unique_ptr<GuardLock> lock = Guard(path);
  files_->Touch(path);
  return files_->ReadFile(path);
}

void LockedFiles::DropPrefixLocked(const std::string& path, size_t count) {
  RewriteLocked(path, [count](const std::string& data) {
    return count >= data.size() ? std::string() : data.substr(count);
  });
}

// Writers open the file by name only once they hold its lock, so the new
// contents may take the file's place by a rename. What dead processes left
// of earlier rewrites goes as well, also when the file itself goes.
void LockedFiles::RewriteLocked(const std::string& path,
                                const std::function<std::string(const std::string&)>& edit) {
  std::unique_ptr<GuardLock> lock = Guard(path);
  files_->SweepTemporaries(path);
  bool exists = files_->Exists(path);
  std::string data = exists ? files_->ReadFile(path) : std::string();
  std::string edited = edit(data);
  if (edited.empty()) {
    if (exists) files_->Remove(path);
  } else if (!exists || edited != data) {
    files_->Replace(path, edited);
  }
}

}  // namespace wmbls
