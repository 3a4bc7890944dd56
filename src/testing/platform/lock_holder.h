// Another process holding the lock of a lock file, as another node's visit
// (or any other process of the same user) would, until the holder is
// released or goes out of scope.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace wmbls {

class LockHolder {
 public:
  // Forks a child that takes the write lock of `lockPath` (created when
  // missing) and keeps it. held() tells whether it got it.
  explicit LockHolder(const std::string& lockPath) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const char* path = lockPath.c_str();
    pid_ = fork();
    if (pid_ == 0) {
      // Only system calls between fork and _exit.
      close(ready[0]);
      int fd = open(path, O_RDWR | O_CREAT, 0600);
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      char answer = fd >= 0 && fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }
  // Ends the child; the kernel releases its lock.
  void Release() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace wmbls
