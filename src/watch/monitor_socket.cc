#include "watch/monitor_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wmbls {
namespace {

bool AddressOf(const std::string& path, sockaddr_un& address, std::string& error) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    error = "the socket path " + path + " is too long";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

int BindAt(int fd, const sockaddr_un& address) {
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Whether a process listens on the socket at `address`.
bool Answers(const sockaddr_un& address) {
  int probe = NewSocket();
  if (probe < 0) return false;
  int result = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // A full backlog (EAGAIN) also means that someone listens.
  bool answers = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
  close(probe);
  return answers;
}

}  // namespace

int ListenAtPath(const std::string& path, uint64_t& inode, std::string& error) {
  sockaddr_un address{};
  if (!AddressOf(path, address, error)) return -1;
  int fd = NewSocket();
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  int bound = BindAt(fd, address);
  if (bound != 0 && errno == EADDRINUSE) {
    struct stat found {};
    if (lstat(path.c_str(), &found) == 0 && !S_ISSOCK(found.st_mode)) {
      error = path + " is in the way and is not a socket";
      close(fd);
      return -1;
    }
    if (Answers(address)) {
      error = "a running visit already offers " + path;
      close(fd);
      return -1;
    }
    // Left by a visit that could not remove it: replaced.
    unlink(path.c_str());
    bound = BindAt(fd, address);
  }
  struct stat made {};
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || lstat(path.c_str(), &made) != 0 ||
      listen(fd, 8) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return -1;
  }
  inode = made.st_ino;
  return fd;
}

void RemoveSocketFile(const char* path, uint64_t inode) {
  struct stat there {};
  if (lstat(path, &there) == 0 && S_ISSOCK(there.st_mode) && there.st_ino == inode) unlink(path);
}

int AcceptMonitor(int listenFd) {
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

long PeerUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

bool PeerMayWatch(int fd) {
  long user = PeerUser(fd);
  return user >= 0 && (user == 0 || static_cast<uid_t>(user) == geteuid());
}

long SendSome(int fd, std::string_view bytes) {
  for (;;) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

bool ReceiveSome(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      if (static_cast<size_t>(n) < sizeof buffer) return true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

LinkOutcome ConnectToPath(const std::string& path, int& fd, std::string& detail) {
  fd = -1;
  sockaddr_un address{};
  if (!AddressOf(path, address, detail)) return LinkOutcome::kFailed;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    detail = std::strerror(errno);
    return LinkOutcome::kFailed;
  }
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    close(s);
    detail = std::strerror(error);
    if (error == ENOENT) return LinkOutcome::kNoSocket;
    if (error == ECONNREFUSED) return LinkOutcome::kStale;
    if (error == EACCES || error == EPERM) return LinkOutcome::kDenied;
    return LinkOutcome::kFailed;
  }
  fd = s;
  return LinkOutcome::kConnected;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::vector<bool> WaitReadable(const std::vector<int>& fds, int timeoutMs) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (int fd : fds) polled.push_back(pollfd{fd, POLLIN, 0});
  std::vector<bool> ready(fds.size(), false);
  if (poll(polled.data(), polled.size(), timeoutMs) > 0)
    for (size_t i = 0; i < fds.size(); ++i)
      ready[i] = fds[i] >= 0 && (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return ready;
}

}  // namespace wmbls
