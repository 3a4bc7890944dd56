#include "platform/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/disk.h"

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

int OpenLockFile(const std::string& lockPath, const std::string& guarded) {
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) LockFailed(lockPath, guarded, errno);
  return fd;
}

// One attempt with `wait` (F_OFD_SETLKW or F_SETLKW style); the POSIX form
// stands in on a kernel without open-file-description locks.
int Lock(int fd, bool wait) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    int rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &whole);
    if (rc != 0 && errno == EINVAL) rc = fcntl(fd, wait ? F_SETLKW : F_SETLK, &whole);
    if (rc == 0 || errno != EINTR) return rc;
  }
}

}  // namespace

FileLock::FileLock(const std::string& lockPath, const std::string& guarded)
    : fd_(OpenLockFile(lockPath, guarded)) {
  if (Lock(fd_, true) != 0) {
    int saved = errno;
    close(fd_);
    LockFailed(lockPath, guarded, saved);
  }
}

FileLock::~FileLock() { close(fd_); }

std::unique_ptr<FileLock> FileLock::TryTake(const std::string& lockPath) {
  int fd = OpenLockFile(lockPath, lockPath);
  if (Lock(fd, false) == 0) return std::unique_ptr<FileLock>(new FileLock(fd));
  int saved = errno;
  close(fd);
  if (saved == EAGAIN || saved == EACCES) return nullptr;
  LockFailed(lockPath, lockPath, saved);
}

}  // namespace wmbls
