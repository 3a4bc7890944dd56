#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/disk.h"
#include "platform/file_sync.h"
#include "platform/lock_wait.h"

namespace wmbls {
namespace {

// A missing directory is reported as the guarded file's own; any other
// failure names the lock file too.
[[noreturn]] void LockFailed(const std::string& lockPath, const std::string& guarded, int error) {
  if (error == ENOENT || error == ENOTDIR)
    throw FileError("cannot open " + guarded + ": " + std::strerror(error));
  throw FileError("cannot lock " + guarded + ": " + std::strerror(error) + " (lock file " +
                  lockPath + ")");
}

int OpenOrFail(const std::string& lockPath, const std::string& guarded) {
  int fd = OpenLockFile(lockPath);
  if (fd < 0) LockFailed(lockPath, guarded, errno);
  return fd;
}

bool InOurGroups(gid_t group) {
  if (group == getegid()) return true;
  int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  count = getgroups(count, groups.data());
  for (int i = 0; i < count; ++i)
    if (groups[static_cast<size_t>(i)] == group) return true;
  return false;
}

// Gives a lock file of ours the mode (and group) the directory calls for.
// A file of another user is left as it is: only its owner may change it.
void SetLockFileMode(int fd, const std::string& lockPath) {
  struct stat file {};
  if (fstat(fd, &file) != 0 || file.st_uid != geteuid()) return;
  size_t slash = lockPath.rfind('/');
  std::string directory = slash == std::string::npos ? "." : lockPath.substr(0, slash + 1);
  struct stat dir {};
  bool shared =
      stat(directory.c_str(), &dir) == 0 && (dir.st_mode & S_IWGRP) != 0 && InOurGroups(dir.st_gid);
  mode_t wanted = shared ? 0660 : 0600;
  if (shared && file.st_gid != dir.st_gid && fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0)
    wanted = 0600;  // not the board's group after all: keep it to ourselves
  if ((file.st_mode & 07777) != wanted) fchmod(fd, wanted);
}

// One attempt, without waiting; the POSIX form stands in on a kernel
// without open-file-description locks.
int Lock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    int rc = fcntl(fd, F_OFD_SETLK, &whole);
    if (rc != 0 && errno == EINVAL) rc = fcntl(fd, F_SETLK, &whole);
    if (rc == 0 || errno != EINTR) return rc;
  }
}

bool HeldElsewhere(int error) { return error == EAGAIN || error == EACCES; }

}  // namespace

int OpenLockFile(const std::string& lockPath, bool keepOnExec) {
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | (keepOnExec ? 0 : O_CLOEXEC), 0600);
  if (fd >= 0) SetLockFileMode(fd, lockPath);
  return fd;
}

FileLock::FileLock(const std::string& lockPath, const std::string& guarded, LockWait& wait)
    : fd_(OpenOrFail(lockPath, guarded)) {
  int error = 0;
  std::string why = WaitForLock(wait, [&] {
    if (Lock(fd_) == 0) return true;
    if (HeldElsewhere(errno)) return false;
    error = errno;
    return true;
  });
  if (error == 0 && why.empty()) return;
  close(fd_);
  if (error != 0) LockFailed(lockPath, guarded, error);
  std::string message = "cannot lock " + guarded + ": " + why + " (lock file " + lockPath + ")";
  if (!wait.BrokenOff().empty()) throw LockWaitBrokenOff(message);
  throw LockNotHad(message);
}

FileLock::~FileLock() { close(fd_); }

std::unique_ptr<FileLock> FileLock::TryTake(const std::string& lockPath) {
  int fd = OpenOrFail(lockPath, lockPath);
  if (Lock(fd) == 0) return std::unique_ptr<FileLock>(new FileLock(fd));
  int saved = errno;
  close(fd);
  if (HeldElsewhere(saved)) return nullptr;
  LockFailed(lockPath, lockPath, saved);
}

std::string FileLock::Left() const {
  struct stat info {};
  if (fstat(fd_, &info) != 0 || info.st_size <= 0) return {};
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = pread(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  text.resize(done);
  return text;
}

void FileLock::Leave(const std::string& text, FileSync& sync, const std::string& guarded) const {
  ssize_t n;
  do {
    n = pwrite(fd_, text.data(), text.size(), 0);
  } while (n < 0 && errno == EINTR);
  // A short write leaves a pointer that does not parse: as good as none.
  if (n >= 0 && static_cast<size_t>(n) != text.size()) errno = ENOSPC;
  if (n < 0 || static_cast<size_t>(n) != text.size() ||
      ftruncate(fd_, static_cast<off_t>(text.size())) != 0 || sync.Flush(fd_) != 0)
    throw FileError("cannot write " + guarded + ": " + std::strerror(errno));
}

void FileLock::Clear() const {
  // Should this fail, the next holder judges the pointer again, and finds
  // the file past its place (the data went in) or the note not matching.
  int cut = ftruncate(fd_, 0);
  static_cast<void>(cut);
}

}  // namespace wmbls
