/*
 * Opens the caller's line as a pair of descriptors, from a terminal device, standard input and
 * output, a descriptor already open, or a TCP connection. When the chosen kind cannot be used,
 * OpenLineEnds returns a default LineEnds instead of raising an error. The third value is true for
 * descriptors opened here and false for those that were open before.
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

namespace wmbls {
namespace {

// Applies to each address tried, so a host with three silent addresses can take 30 seconds.
constexpr int kConnectTimeoutMs = 10000;

bool IsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// One address tried: a non-blocking connect, waited for in poll.
int ConnectTo(const addrinfo& address) {
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                  address.ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do ready = poll(&p, 1, kConnectTimeoutMs);
    while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof error;
    // poll only tells that the attempt has ended; SO_ERROR tells whether it succeeded.
    if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
      close(fd);
      return -1;
    }
  }
  int on = 1;  // keys and echoes go out at once
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

int ConnectTcp(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // Addresses are tried in the resolver's order until one connects.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = ConnectTo(*a);
  freeaddrinfo(found);
  return fd;
}

}  // namespace

LineEnds OpenLineEnds(const LineSetting& setting) {
  LineEnds ends;
  switch (setting.kind) {
    case LineSetting::Kind::kDevice: {
      // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps
      // open from waiting for a carrier.
      int fd = open(setting.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) break;
      if (!isatty(fd)) {
        close(fd);
        break;
      }
      ends = {fd, fd, true, true};
      break;
    }
    case LineSetting::Kind::kStdio:
      if (IsOpen(STDIN_FILENO) && IsOpen(STDOUT_FILENO))
        ends = {STDIN_FILENO, STDOUT_FILENO, false, isatty(STDIN_FILENO) == 1};
      break;
    case LineSetting::Kind::kDescriptor:
      if (IsOpen(setting.fd)) ends = {setting.fd, setting.fd, false, isatty(setting.fd) == 1};
      break;
    case LineSetting::Kind::kTcp: {
      int fd = ConnectTcp(setting.host, setting.port);
      if (fd >= 0) ends = {fd, fd, true, false};
      break;
    }
    case LineSetting::Kind::kBad:
      break;
  }
  return ends;
}

}  // namespace wmbls
