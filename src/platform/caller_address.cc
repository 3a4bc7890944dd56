/*
 * Tries the sources in turn, REMOTE_ADDR, then SSH_CLIENT, then the peer of the socket on standard
 * input, and the first that yields an address wins. The helpers answer empty text for a missing or
 * unusable value, which is what lets the search move on. Nothing is kept between calls: the
 * environment and standard input are read afresh.
 */
#include "platform/caller_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace wmbls {
namespace {

// The address as the system writes it, or empty text when `text` is none.
std::string CheckedAddress(const char* text) {
  if (text == nullptr) return {};
  unsigned char binary[sizeof(in6_addr)];
  char back[INET6_ADDRSTRLEN];
  // Parsing and writing back admits only a whole address and gives it one spelling:
  // "2001:DB8:0::7" becomes "2001:db8::7".
  for (int family : {AF_INET, AF_INET6}) {
    if (inet_pton(family, text, binary) == 1 &&
        inet_ntop(family, binary, back, sizeof back) != nullptr)
      return back;
  }
  return {};
}

std::string CheckedPort(const char* text) {
  if (text == nullptr) return {};
  char* end = nullptr;
  long port = std::strtol(text, &end, 10);
  // The whole text must be a number in range, so "99999" and "x" give no port, while "022" becomes
  // "22".
  if (end == text || *end != '\0' || port < 0 || port > 65535) return {};
  return std::to_string(port);
}

std::string WithPort(const std::string& address, const std::string& port) {
  return port.empty() ? address : address + " port " + port;
}

std::string SocketPeer() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(STDIN_FILENO, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN];
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) return {};
    return WithPort(text, std::to_string(ntohs(in->sin_port)));
  }
  if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text) == nullptr) return {};
    return WithPort(text, std::to_string(ntohs(in6->sin6_port)));
  }
  // A socket of another family, such as a Unix one, has no address and port to tell.
  return {};
}

// OpenSSH's "<client address> <client port> <server port>".
std::string SshClient() {
  const char* text = std::getenv("SSH_CLIENT");
  if (text == nullptr) return {};
  std::string value = text;
  size_t blank = value.find(' ');
  if (blank == std::string::npos) return {};
  std::string address = CheckedAddress(value.substr(0, blank).c_str());
  if (address.empty()) return {};
  std::string rest = value.substr(blank + 1);
  return WithPort(address, CheckedPort(rest.substr(0, rest.find(' ')).c_str()));
}

}  // namespace

std::string CallerAddress() {
  std::string address = CheckedAddress(std::getenv("REMOTE_ADDR"));
  // A bad port is left out, but does not bring in SSH_CLIENT.
  if (!address.empty()) return WithPort(address, CheckedPort(std::getenv("REMOTE_PORT")));
  address = SshClient();
  if (address.empty()) address = SocketPeer();
  return address.empty() ? "local" : address;
}

}  // namespace wmbls
