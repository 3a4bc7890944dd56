#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/file_lock.h"
#include "platform/file_sync.h"
#include "platform/file_system.h"
#include "platform/lock_wait.h"
#include "platform/locked_files.h"
#include "platform/safe_files.h"
#include "platform/temporary_file.h"

namespace wmbls {
namespace {

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that matches `name`: the exact name when it
// exists, else the first in byte order that matches with a-z folded, else
// the name as given (a file about to be created).
std::string MatchEntry(const std::string& directory, const std::string& name) {
  std::string exact = directory + name;
  if (name == "." || name == ".." || EntryExists(exact)) return name;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return name;
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (SameFolded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(dir);
  return best.empty() ? name : best;
}

// A FileError that keeps the system's error number.
class SystemFileError : public FileError {
 public:
  SystemFileError(const std::string& what, int code) : FileError(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  int code = errno;
  throw SystemFileError(what + " " + path + ": " + std::strerror(code), code);
}

// Opens the file by the rules of platform/safe_files.h; raises FileError
// saying `what` failed, and why, when it cannot.
int OpenOrFail(const std::string& what, const std::string& path, int flags, bool create) {
  OpenedFile opened = OpenFile(path, flags, create);
  if (opened.fd >= 0) return opened.fd;
  if (!opened.refusal.empty()) throw RefusedFile(what + " " + path + ": " + opened.refusal);
  Fail(what, path);
}

// Where a replacement or removal of `path` acts: the path, or the target of
// a link there that may be followed.
std::string ReplacedOrFail(const std::string& what, const std::string& path) {
  std::string refusal;
  std::string target = ReplacedPath(path, refusal);
  if (target.empty()) throw RefusedFile(what + " " + path + ": " + refusal);
  return target;
}

// Closes a descriptor when it goes out of scope. A writer closes it itself
// with Close, which reports what close finds (on a network file system the
// write's own error may come only then).
class Fd {
 public:
  explicit Fd(int fd, FileSync& sync = SystemFileSync()) : fd_(fd), sync_(sync) {}
  ~Fd() {
    if (fd_ >= 0) sync_.Close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void Flush(const std::string& path) {
    if (sync_.Flush(fd_) != 0) Fail("cannot write", path);
  }
  void Close(const std::string& path) {
    int fd = fd_;
    fd_ = -1;
    if (sync_.Close(fd) != 0) Fail("cannot write", path);
  }

 private:
  int fd_;
  FileSync& sync_;
};

// Makes a change of the directory's entries (a rename, a removal) last.
// File systems that cannot flush a directory say so with EINVAL.
void FlushDirectory(FileSync& sync, const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  Fd fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), sync);
  if (!fd.open()) Fail("cannot open", directory);
  if (sync.Flush(fd.get()) != 0 && errno != EINVAL) Fail("cannot write", directory);
  fd.Close(directory);
}

void WriteAll(int fd, const std::string& data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path);
    }
    done += static_cast<size_t>(n);
  }
}

void PositionedWrite(int fd, const std::string& data, int64_t offset, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pwrite(fd, data.data() + done, data.size() - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path);
    }
    done += static_cast<size_t>(n);
  }
}

// Reads `count` bytes into `buffer`, from `offset` on or, without one, from
// where the descriptor stands; fewer only where the file ends.
size_t ReadUpTo(int fd, char* buffer, size_t count, std::optional<int64_t> offset,
                const std::string& path) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = offset ? pread(fd, buffer + done, count - done,
                               static_cast<off_t>(*offset + static_cast<int64_t>(done)))
                       : read(fd, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read", path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Up to `count` bytes from `offset` on; fewer where the file ends.
std::string PositionedRead(int fd, int64_t offset, size_t count, const std::string& path) {
  std::string data(count, '\0');
  data.resize(ReadUpTo(fd, data.data(), count, offset, path));
  return data;
}

// Reads straight into the text, sized first by the file's length; a file
// that grows meanwhile is read to its end all the same.
std::string ReadAll(int fd, const std::string& path) {
  struct stat info {};
  size_t expected =
      fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  std::string data(expected + 1, '\0');
  size_t done = 0;
  for (;;) {
    size_t wanted = data.size() - done;
    size_t got = ReadUpTo(fd, data.data() + done, wanted, std::nullopt, path);
    done += got;
    if (got < wanted) break;
    data.resize(2 * data.size());
  }
  data.resize(done);
  return data;
}

// Appends `data` whole or not at all: when a write fails part way (a full
// disk takes some bytes and then refuses), the file is cut back to the
// length it had, so no torn line is left for the next writer to glue to.
// The data is on the disk before the append counts as done.
void AppendWhole(FileSync& sync, const std::string& path, const std::string& data) {
  Fd fd(OpenOrFail("cannot open", path, O_WRONLY | O_APPEND, true), sync);
  struct stat before {};
  if (fstat(fd.get(), &before) != 0) Fail("cannot examine", path);
  try {
    WriteAll(fd.get(), data, path);
    fd.Flush(path);
    fd.Close(path);
  } catch (const FileError&) {
    // Should this fail too, the torn tail stays; the reader of a delivery
    // file reads on past it.
    Fd again(fd.open() ? -1 : OpenFile(path, O_WRONLY, false).fd, sync);
    int cut = ftruncate(fd.open() ? fd.get() : again.get(), before.st_size);
    static_cast<void>(cut);
    throw;
  }
}

// Writes `data` to a temporary file beside `path` and renames it over
// `path`: the new file is on the disk before it takes the old one's place,
// and the rename is made to last. On every failure the temporary file is
// removed again.
void ReplaceFile(FileSync& sync, const std::string& given, const std::string& data) {
  const std::string path = ReplacedOrFail("cannot replace", given);
  SweepTemporariesOf(path);
  std::string temporary;
  try {
    {
      Fd fd(CreateTemporary(path, 0600, temporary), sync);
      if (!fd.open()) Fail("cannot create a temporary file beside", path);
      GiveReplacementMode(fd.get(), path);
      WriteAll(fd.get(), data, temporary);
      fd.Flush(temporary);
      fd.Close(temporary);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) Fail("cannot replace", path);
    FlushDirectory(sync, path);
  } catch (const FileError&) {
    if (!temporary.empty()) unlink(temporary.c_str());
    throw;
  }
}

// The lock of a guarded file's lock file, with the pointer it may hold.
class SystemGuard : public GuardLock {
 public:
  SystemGuard(std::unique_ptr<FileLock> lock, FileSync& sync, std::string guarded)
      : lock_(std::move(lock)), sync_(sync), guarded_(std::move(guarded)) {}
  std::string Left() const override { return lock_->Left(); }
  void Leave(const std::string& text) override { lock_->Leave(text, sync_, guarded_); }
  void Clear() override { lock_->Clear(); }

 private:
  std::unique_ptr<FileLock> lock_;
  FileSync& sync_;
  std::string guarded_;
};

class SystemFiles : public FileSystem {
 public:
  SystemFiles(std::string currentDirectory, FileSync& sync, LockWait& wait)
      : current_(std::move(currentDirectory)), sync_(sync), wait_(wait) {}

  std::string ReadFile(const std::string& path) override {
    return AgainWhenStale([&] { return ReadResolved(Real(path)); });
  }

  std::string ReadAt(const std::string& path, int64_t offset, size_t count) override {
    return AgainWhenStale([&] {
      std::string real = Real(path);
      Fd fd(OpenOrFail("cannot open", real, O_RDONLY, false));
      return PositionedRead(fd.get(), offset, count, real);
    });
  }

  // A write that fails part way (a disk that takes some of the bytes) puts
  // back the bytes it covered and the file's length, so that no record is
  // left half old and half new.
  void WriteAt(const std::string& path, int64_t offset, const std::string& data) override {
    std::string real = Real(path);
    Fd fd(OpenOrFail("cannot open", real, O_RDWR, true), sync_);
    struct stat before {};
    if (fstat(fd.get(), &before) != 0) Fail("cannot examine", real);
    std::string old = PositionedRead(fd.get(), offset, data.size(), real);
    try {
      PositionedWrite(fd.get(), data, offset, real);
      fd.Flush(real);
      fd.Close(real);
    } catch (const FileError&) {
      // A flush or close that fails may have lost the new bytes or kept
      // them: the old ones go back either way, on the same or a new
      // descriptor.
      Fd again(fd.open() ? -1 : OpenFile(real, O_WRONLY, false).fd, sync_);
      int back = fd.open() ? fd.get() : again.get();
      if (back >= 0) {
        ssize_t put = pwrite(back, old.data(), old.size(), static_cast<off_t>(offset));
        int cut = ftruncate(back, before.st_size);
        int flushed = sync_.Flush(back);
        static_cast<void>(put);
        static_cast<void>(cut);
        static_cast<void>(flushed);
      }
      throw;
    }
  }

  void AppendWhole(const std::string& path, const std::string& data) override {
    ::wmbls::AppendWhole(sync_, Real(path), data);
  }

  void Replace(const std::string& path, const std::string& data) override {
    ReplaceFile(sync_, Real(path), data);
  }

  void SweepTemporaries(const std::string& path) override { SweepTemporariesOf(Real(path)); }

  void Remove(const std::string& path) override {
    std::string real = ReplacedOrFail("cannot remove", Real(path));
    if (unlink(real.c_str()) != 0) Fail("cannot remove", real);
    FlushDirectory(sync_, real);
  }

  void Rename(const std::string& from, const std::string& to) override {
    std::string realFrom = Real(from), realTo = Real(to);
    if (rename(realFrom.c_str(), realTo.c_str()) != 0) Fail("cannot rename", realFrom);
    FlushDirectory(sync_, realTo);
  }

  // A stale handle (ESTALE) is asked about again, as a read is.
  bool Exists(const std::string& path) override {
    if (HasNul(path)) return false;
    struct stat info {};
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (stat(Real(path).c_str(), &info) == 0) return true;
      if (errno != ESTALE) return false;
    }
    return false;
  }

  void Touch(const std::string& path) override {
    std::string real = Real(path);
    Fd fd(OpenOrFail("cannot create", real, O_WRONLY, true), sync_);
    fd.Close(real);
  }

  std::unique_ptr<HeldLock> TryLock(const std::string& path) override {
    std::string real = Real(path);
    double deadline = wait_.Now() + kDeadHolderGrace;
    for (;;) {
      std::unique_ptr<FileLock> lock = FileLock::TryTake(real);
      double now = wait_.Now();
      if (lock || now >= deadline || !wait_.BrokenOff().empty()) return lock;
      wait_.SleepUntil(std::min(now + 0.02, deadline));
    }
  }

  std::unique_ptr<GuardLock> LockGuard(const std::string& path) override {
    std::string real = Real(path);
    return std::make_unique<SystemGuard>(
        std::make_unique<FileLock>(LockFor(path, real), real, wait_), sync_, real);
  }

  // The file's length; 0 when it is missing.
  int64_t Length(const std::string& path) override { return LengthOf(Real(path)); }

  // A note is found by the same name from every node's own directory.
  std::string SharedName(const std::string& path) override { return Absolute(Real(path)); }

 private:
  // A read made without the file's lock may find a file that another
  // machine has just replaced stale (ESTALE) or, for a moment, missing
  // (ENOENT) on a network file system: it is made again, at once and then
  // after two short pauses, before its error stands.
  template <typename Read>
  auto AgainWhenStale(Read read) -> decltype(read()) {
    constexpr double kPauses[] = {0, 0.005, 0.02};
    for (double pause : kPauses) {
      try {
        return read();
      } catch (const SystemFileError& error) {
        if (error.code() != ESTALE && error.code() != ENOENT) throw;
      }
      if (pause > 0) wait_.SleepUntil(wait_.Now() + pause);
    }
    return read();
  }
  // A name with a NUL byte in it, which only a damaged file can give, would
  // reach the system cut short and so name another file: it names none.
  static bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }
  // The Linux path of a DOS-style name, once its directory is known to be
  // one that no other user can swap files in (each directory is looked at
  // once): every operation refuses a directory of that kind.
  std::string Real(const std::string& path) const {
    if (HasNul(path)) {
      errno = ENOENT;
      Fail("no such file", path.substr(0, path.find('\0')) + "...");
    }
    std::string real = ResolvePath(current_, path);
    std::string directory = DirectoryOf(real);
    auto known = directories_.find(directory);
    if (known == directories_.end())
      known = directories_.emplace(directory, UntrustedDirectory(directory)).first;
    if (!known->second.empty())
      throw RefusedFile("cannot use the directory " + directory + ": " + known->second);
    return real;
  }
  static std::string ReadResolved(const std::string& real) {
    Fd fd(OpenOrFail("cannot open", real, O_RDONLY, false));
    return ReadAll(fd.get(), real);
  }
  // The lock file beside `path`, in the directory its resolution `real`
  // found: only the lock file's own name is still to match.
  static std::string LockFor(const std::string& path, const std::string& real) {
    std::string directory = real.substr(0, real.rfind('/') + 1);
    size_t separator = path.find_last_of("/\\");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    return directory + MatchEntry(directory, LockFileName(name));
  }
  // The file's length; 0 when it is missing.
  static int64_t LengthOf(const std::string& real) {
    struct stat info {};
    if (stat(real.c_str(), &info) == 0) return static_cast<int64_t>(info.st_size);
    if (errno != ENOENT) Fail("cannot examine", real);
    return 0;
  }
  static std::string Absolute(const std::string& real) {
    if (!real.empty() && real[0] == '/') return real;
    std::vector<char> here(4096);
    if (getcwd(here.data(), here.size()) == nullptr) Fail("cannot find the directory of", real);
    std::string directory = here.data();
    return directory + (directory.back() == '/' ? "" : "/") +
           (real.compare(0, 2, "./") == 0 ? real.substr(2) : real);
  }
  std::string current_;
  FileSync& sync_;
  LockWait& wait_;
  mutable std::map<std::string, std::string> directories_;  // each one's problem, or ""
};

}  // namespace

std::string ResolvePath(const std::string& currentDirectory, const std::string& dosPath) {
  std::string path = dosPath;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  } else {
    resolved = currentDirectory.empty() ? "./" : currentDirectory;
    if (resolved.back() != '/') resolved += '/';
  }
  std::vector<std::string> parts;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    resolved += MatchEntry(resolved, part);
    if (i + 1 < parts.size()) resolved += '/';
  }
  return resolved;
}

std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory) {
  return MakeSystemDisk(currentDirectory, SystemFileSync());
}

std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory, FileSync& sync) {
  return std::make_unique<LockedFiles>(
      std::make_unique<SystemFiles>(currentDirectory, sync, SystemLockWait()));
}

std::unique_ptr<Disk> MakeSystemDisk(const std::string& currentDirectory, LockWait& wait) {
  return std::make_unique<LockedFiles>(
      std::make_unique<SystemFiles>(currentDirectory, SystemFileSync(), wait));
}

int FileSync::Flush(int fd) { return fsync(fd); }
int FileSync::Close(int fd) { return close(fd); }

FileSync& SystemFileSync() {
  static FileSync sync;
  return sync;
}

}  // namespace wmbls
