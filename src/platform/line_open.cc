/*
 * Turns a line setting into a pair of descriptors, or into a failure text with both ends left at
 * -1. OpenLineEnds picks the way by kind: it opens a device, checks descriptors the process
 * already has, or has ConnectTcp try the host's addresses in turn through ConnectTo. Only the
 * descriptors opened here are marked as owned; inherited ones are not.
 */
#include "platform/line_open.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wmbls {
namespace {

constexpr int kConnectTimeoutMs = 10000;

std::string Reason(int error) { return std::strerror(error); }

// Empty when `fd` is an open descriptor, else why not.
std::string DescriptorProblem(int fd, const std::string& name) {
  // F_GETFD changes nothing and fails with EBADF on a closed descriptor. A negative number skips
  // the call, so errno would be stale and EBADF is given instead.
  if (fd >= 0 && fcntl(fd, F_GETFD) != -1) return {};
  return name + " is not an open descriptor: " + Reason(fd < 0 ? EBADF : errno);
}

// One address tried: a non-blocking connect, waited for in poll. On failure
// `reason` says what the system answered.
int ConnectTo(const addrinfo& address, std::string& reason) {
  // Non-blocking from the start, so connect returns at once and poll can bound the wait; the
  // descriptor stays non-blocking for its later user.
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                  address.ai_protocol);
  if (fd < 0) {
    reason = Reason(errno);
    return -1;
  }
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      reason = Reason(errno);
      close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do ready = poll(&p, 1, kConnectTimeoutMs);
    while (ready < 0 && errno == EINTR);
    // Writable only means the attempt has ended, well or badly. SO_ERROR tells which: 0 for
    // connected, otherwise an errno value such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (ready == 0) {
      reason = "no answer within " + std::to_string(kConnectTimeoutMs / 1000) + " seconds";
    } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
      reason = Reason(errno);
    } else if (error != 0) {
      reason = Reason(error);
    }
    // An empty `reason` stands for success here, so the caller must pass it in empty.
    if (!reason.empty()) {
      close(fd);
      return -1;
    }
  }
  int on = 1;  // keys and echoes go out at once
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int ConnectTcp(const std::string& host, const std::string& port, std::string& failure) {
  std::string address = "tcp:" + host + ":" + port;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0) {
    failure = "cannot find " + address + ": " + gai_strerror(error);
    return -1;
  }
  int fd = -1;
  std::string reason;
  // Stops at the first address that connects. With two addresses that both fail, `reason` ends up
  // holding the second one's answer, and that is what gets reported.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    reason.clear();
    fd = ConnectTo(*a, reason);
  }
  freeaddrinfo(found);
  if (fd < 0) failure = "cannot connect to " + address + ": " + reason;
  return fd;
}

}  // namespace

LineEnds OpenLineEnds(const LineSetting& setting) {
  LineEnds ends;
  switch (setting.kind) {
    case LineSetting::Kind::kDevice: {
      // O_NOCTTY keeps the device from becoming this process's controlling terminal; O_NONBLOCK
      // keeps the open from waiting for carrier on a serial port.
      int fd = open(setting.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        ends.failure = "cannot open " + setting.path + ": " + Reason(errno);
        break;
      }
      if (!isatty(fd)) {
        ends.failure = setting.path + " is not a serial device or terminal";
        close(fd);
        break;
      }
      ends = {fd, fd, true, true, {}};
      break;
    }
    case LineSetting::Kind::kStdio:
      ends.failure = DescriptorProblem(STDIN_FILENO, "standard input");
      // Checked only when input passed, so the first problem found is the one reported.
      if (ends.failure.empty()) ends.failure = DescriptorProblem(STDOUT_FILENO, "standard output");
      if (ends.failure.empty())
        ends = {STDIN_FILENO, STDOUT_FILENO, false, isatty(STDIN_FILENO) == 1, {}};
      break;
    case LineSetting::Kind::kDescriptor:
      ends.failure = DescriptorProblem(setting.fd, "fd:" + std::to_string(setting.fd));
      if (ends.failure.empty()) ends = {setting.fd, setting.fd, false, isatty(setting.fd) == 1, {}};
      break;
    case LineSetting::Kind::kTcp: {
      int fd = ConnectTcp(setting.host, setting.port, ends.failure);
      if (fd >= 0) ends = {fd, fd, true, false, {}};
      break;
    }
    case LineSetting::Kind::kBad:
      ends.failure = setting.problem;
      break;
  }
  return ends;
}

}  // namespace wmbls
