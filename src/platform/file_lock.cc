#include "platform/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/disk.h"

namespace wmbls {
namespace {

int OpenLockFile(const std::string& lockPath) {
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError("cannot open " + lockPath + ": " + std::strerror(errno));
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

FileLock::FileLock(const std::string& lockPath) : fd_(OpenLockFile(lockPath)) {
  if (Lock(fd_, true) != 0) {
    int saved = errno;
    close(fd_);
    throw FileError("cannot lock " + lockPath + ": " + std::strerror(saved));
  }
}

FileLock::~FileLock() { close(fd_); }

std::unique_ptr<FileLock> FileLock::TryTake(const std::string& lockPath) {
  int fd = OpenLockFile(lockPath);
  if (Lock(fd, false) == 0) return std::unique_ptr<FileLock>(new FileLock(fd));
  int saved = errno;
  close(fd);
  if (saved == EAGAIN || saved == EACCES) return nullptr;
  throw FileError("cannot lock " + lockPath + ": " + std::strerror(saved));
}

}  // namespace wmbls
