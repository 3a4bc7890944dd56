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
#include "platform/safe_files.h"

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
  std::string refusal;
  int fd = OpenLockFile(lockPath, false, &refusal);
  if (fd >= 0) return fd;
  if (!refusal.empty()) throw RefusedFile("cannot lock " + guarded + ": " + refusal);
  LockFailed(lockPath, guarded, errno);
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

int OpenLockFile(const std::string& lockPath, bool keepOnExec, std::string* refusal) {
  OpenedFile opened = OpenFile(lockPath, O_RDWR, true);
  if (opened.fd < 0) {
    if (refusal != nullptr) *refusal = opened.refusal;
    if (!opened.refusal.empty()) errno = ELOOP;
    return -1;
  }
  // A lock file of ours that an older version made with other modes gets
  // these; one of another user stays as it is: only its owner may change it.
  struct stat file {};
  if (!opened.created && fstat(opened.fd, &file) == 0 && file.st_uid == geteuid())
    GiveNewFileMode(opened.fd, lockPath);
  if (keepOnExec) fcntl(opened.fd, F_SETFD, 0);
  return opened.fd;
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
