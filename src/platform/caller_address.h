// Where the caller on standard input is calling from, for the reports.
#pragma once

#include <string>

namespace wmbls {

// "<address> port <port>": from REMOTE_ADDR and REMOTE_PORT, as systemd
// sets them for a socket with Accept=yes, else from SSH_CLIENT, as OpenSSH
// sets it for a session (an address that is no IPv4 or IPv6 address is not
// taken), else from the peer of a TCP socket on standard input; "local"
// when none tells (a pipe, a terminal, a socket pair).
std::string CallerAddress();

}  // namespace wmbls
