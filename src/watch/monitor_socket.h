// The Unix-domain sockets between a visit and the sysop's monitors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wmbls {

// A listening socket at `path`, non-blocking, mode 0600. A socket left at
// the path by a visit that was killed (nobody answers on it) is replaced;
// a socket that answers belongs to a running visit and is left alone.
// Returns the descriptor and the socket file's inode, or -1 with the reason
// in `error`.
int ListenAtPath(const std::string& path, uint64_t& inode, std::string& error);

// Removes the socket file at `path` if it is still the one made with
// `inode`. Async-signal-safe.
void RemoveSocketFile(const char* path, uint64_t inode);

// The next monitor waiting on a listening socket (non-blocking), or -1.
int AcceptMonitor(int listenFd);

// The user at the other end of a connected socket, or -1.
long PeerUser(int fd);
// Whether that user may watch this process's visit: the same effective
// user, or root.
bool PeerMayWatch(int fd);

// Sends what the socket takes now; returns how many bytes were taken, or
// -1 when the socket is closed or broken. Never waits.
long SendSome(int fd, std::string_view bytes);
// Reads what has arrived, without waiting, into `into`. False when the
// other end has closed or the socket is broken.
bool ReceiveSome(int fd, std::string& into);

void CloseDescriptor(int fd);

// The monitor's end.
enum class LinkOutcome { kConnected, kNoSocket, kStale, kDenied, kFailed };
// Connects to the node socket at `path`; `fd` is the connected descriptor.
LinkOutcome ConnectToPath(const std::string& path, int& fd, std::string& detail);
// Sends every byte, waiting as needed; false when the socket is gone.
bool SendAll(int fd, std::string_view bytes);

// Sleeps until one of `fds` (-1 entries are left out) is readable or has
// hung up, or `timeoutMs` passes (negative: no limit), or a signal comes.
// Returns one flag per descriptor.
std::vector<bool> WaitReadable(const std::vector<int>& fds, int timeoutMs);

}  // namespace wmbls
