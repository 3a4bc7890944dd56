/*
 * Mirrors one console to a small set of monitors over a Unix socket, all multiplexed on one epoll
 * descriptor. SetStatus opens the socket once the node is known; ReadKey does the polling, which
 * accepts monitors, gathers their keys and resumes stalled output; Refresh sends status and screen
 * differences. Each monitor keeps its own output queue and the image that queue leads to, and a
 * new difference is made only when the queue is empty. A failed monitor is first marked and later
 * swept from the list, so loops over the list stay valid. Restore ends it all and may run twice.
 */
#include "watch/mirrored_console.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "platform/process.h"
#include "platform/restore_paths.h"
#include "platform/runtime_dir.h"
#include "watch/monitor_protocol.h"
#include "watch/monitor_socket.h"

namespace wmbls {
namespace {

constexpr size_t kMaxMonitors = 8;
constexpr size_t kMaxQueuedKeys = 64;  // further keys are dropped, as a full keyboard buffer does
constexpr size_t kMaxReports = 16;
constexpr uint64_t kInnerTag = 1;
constexpr uint64_t kListenTag = 2;

// The socket to remove however the program ends, for the restore step.
struct SocketToRemove {
  // A plain array, so that the restore step needs no allocation to read it; StartListening refuses
  // a path that does not fit.
  char path[128] = {};
  uint64_t inode = 0;
  pid_t owner = 0;
  volatile std::sig_atomic_t armed = 0;
};
SocketToRemove socketToRemove;

// Async-signal-safe; a child that inherited the step leaves the file.
void RemoveSocketNow() {
  if (!socketToRemove.armed || getpid() != socketToRemove.owner) return;
  // Cleared before the removal, so that a second run of the step does nothing.
  socketToRemove.armed = 0;
  RemoveSocketFile(socketToRemove.path, socketToRemove.inode);
}

}  // namespace

struct MirroredConsole::Monitor {
  int fd = -1;
  std::string out;  // queued for the monitor
  size_t sent = 0;  // bytes of `out` already taken by the socket
  bool watchingWrite = false;
  bool dropped = false;
  ScreenImage shown;  // the screen the monitor has once `out` is sent
  uint64_t shownVersion = 0;
  VisitStatus statusShown;
  // One reader for each monitor, so that a key sent as two bytes is never mixed with another
  // monitor's bytes.
  MonitorKeyReader keys;
  bool Behind() const { return sent < out.size(); }
};

MirroredConsole::MirroredConsole(std::unique_ptr<Console> inner, std::string directory,
                                 const std::string& hostDirectory)
    : inner_(std::move(inner)), directory_(std::move(directory)) {
  hostDirectory_ = CanonicalDirectory(hostDirectory);
  // A directory that cannot be resolved keeps the spelling it was given, so the board id still has
  // a name to work on.
  if (hostDirectory_.empty()) hostDirectory_ = hostDirectory;
  ShareScreen(*inner_);
  poller_ = epoll_create1(EPOLL_CLOEXEC);
  SyncInnerFd();
}

MirroredConsole::~MirroredConsole() {
  Restore();
  CloseDescriptor(poller_);
}

// EPOLLIN stays in the mask in both modes, because a modification replaces the whole mask: without
// it, a lagging monitor's keys would no longer wake the waiter.
void MirroredConsole::Watch(int fd, bool write, bool add) const {
  epoll_event event{};
  event.events = EPOLLIN | (write ? EPOLLOUT : 0u);
  event.data.fd = fd;
  epoll_ctl(poller_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
}

void MirroredConsole::SyncInnerFd() {
  int fd = inner_->InputFd();
  if (fd == innerFd_) return;
  if (innerFd_ >= 0) epoll_ctl(poller_, EPOLL_CTL_DEL, innerFd_, nullptr);
  innerFd_ = fd;
  if (fd >= 0) Watch(fd, false, true);
}

void MirroredConsole::Report(const std::string& line) {
  if (reports_.size() < kMaxReports) reports_.push_back(line);
}

std::vector<std::string> MirroredConsole::TakeReports() {
  std::vector<std::string> all = inner_->TakeReports();
  all.insert(all.end(), reports_.begin(), reports_.end());
  reports_.clear();
  return all;
}

void MirroredConsole::SetStatus(const VisitStatus& status) {
  status_ = status;
  status_.hostDirectory = hostDirectory_;
  // One attempt for the whole visit: listenTried_ keeps a failure from being repeated and reported
  // again at each later status.
  if (!listenTried_ && status.node >= 0 && !directory_.empty()) StartListening(status.node);
}

void MirroredConsole::StartListening(int node) {
  listenTried_ = true;
  std::string problem = CheckMonitorDirectory(directory_, true);
  if (!problem.empty()) {
    Report("No monitor for node " + std::to_string(node) + ": " + problem + ".");
    return;
  }
  std::string path = NodeSocketPath(directory_, node, BoardId(hostDirectory_));
  // The array must also hold the closing zero: a path of 127 bytes fits, one of 128 is refused.
  if (path.size() >= sizeof socketToRemove.path) {
    Report("No monitor for node " + std::to_string(node) + ": the path " + path + " is too long.");
    return;
  }
  std::string error;
  int fd = ListenAtPath(path, socketInode_, error);
  if (fd < 0) {
    Report("No monitor for node " + std::to_string(node) + ": " + error + ".");
    return;
  }
  listenFd_ = fd;
  socketPath_ = path;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  epoll_ctl(poller_, EPOLL_CTL_ADD, fd, &event);
  std::memcpy(socketToRemove.path, path.c_str(), path.size() + 1);
  socketToRemove.inode = socketInode_;
  socketToRemove.owner = getpid();
  // Armed only after path, inode and owner are filled in, and before the step that reads them is
  // registered.
  socketToRemove.armed = 1;
  AddRestoreStep(RemoveSocketNow);
}

// Copies the screen only when its version has moved, so several monitors share one copy. It also
// sets imageVersion_, which callers must therefore read after this call.
const ScreenImage& MirroredConsole::CurrentImage() {
  if (!imageValid_ || imageVersion_ != Screen().Version()) {
    image_ = ScreenImage::Of(Screen());
    imageVersion_ = Screen().Version();
    imageValid_ = true;
  }
  return image_;
}

void MirroredConsole::AddMonitor(int fd) {
  if (restored_) {
    CloseDescriptor(fd);
    return;
  }
  if (!PeerMayWatch(fd)) {
    Report("Node " + std::to_string(status_.node) + " refused a monitor of user " +
           std::to_string(PeerUser(fd)) + ".");
    CloseDescriptor(fd);
    return;
  }
  if (monitors_.size() >= kMaxMonitors) {
    SendSome(fd, EncodeGreeting() + EncodeBye("too many monitors on this node"));
    CloseDescriptor(fd);
    return;
  }
  auto monitor = std::make_unique<Monitor>();
  monitor->fd = fd;
  monitor->shown = CurrentImage();
  monitor->shownVersion = imageVersion_;
  monitor->statusShown = status_;
  monitor->out = EncodeGreeting() + EncodeStatus(status_) + EncodeScreen(monitor->shown);
  Watch(fd, false, true);
  monitors_.push_back(std::move(monitor));
  Flush(*monitors_.back());
  // The first flush may already have found the socket closed and dropped the monitor.
  SweepDropped();
}

// Closes the descriptor but leaves the object in the list until SweepDropped, so it may be called
// in the middle of a loop. The fd of -1 keeps a later search from matching it.
void MirroredConsole::Drop(Monitor& monitor) const {
  if (monitor.dropped) return;
  monitor.dropped = true;
  epoll_ctl(poller_, EPOLL_CTL_DEL, monitor.fd, nullptr);
  CloseDescriptor(monitor.fd);
  monitor.fd = -1;
}

void MirroredConsole::SweepDropped() {
  std::erase_if(monitors_, [](const std::unique_ptr<Monitor>& m) { return m->dropped; });
}

// Sends until the queue is empty or the socket takes nothing more. If 3000 of 5000 bytes go,
// `sent` is 3000 and the next call goes on from there; a negative result drops the monitor.
void MirroredConsole::Flush(Monitor& monitor) {
  while (monitor.Behind()) {
    long taken = SendSome(monitor.fd, std::string_view(monitor.out).substr(monitor.sent));
    if (taken < 0) {
      Drop(monitor);
      return;
    }
    if (taken == 0) break;
    monitor.sent += static_cast<size_t>(taken);
  }
  if (!monitor.Behind()) {
    monitor.out.clear();
    monitor.sent = 0;
  }
  // Woken when the socket takes bytes again, and only then.
  if (monitor.Behind() != monitor.watchingWrite) {
    monitor.watchingWrite = monitor.Behind();
    Watch(monitor.fd, monitor.watchingWrite, false);
  }
}

void MirroredConsole::Update(Monitor& monitor) {
  if (monitor.dropped || monitor.Behind()) return;  // caught up later, in one difference
  if (!(monitor.statusShown == status_)) {
    monitor.out += EncodeStatus(status_);
    monitor.statusShown = status_;
  }
  if (monitor.shownVersion != Screen().Version()) {
    const ScreenImage& image = CurrentImage();
    monitor.out += EncodeChanges(monitor.shown, image);
    // Moves on as soon as the difference is queued, since the next difference must start from the
    // screen this one leads to.
    monitor.shown = image;
    monitor.shownVersion = imageVersion_;
  }
  Flush(monitor);
}

void MirroredConsole::ReadKeys(Monitor& monitor) {
  std::string bytes;
  bool open = ReceiveSome(monitor.fd, bytes);
  // Bytes go through the reader even when the key queue is full, so that a discarded key cannot
  // leave half of itself behind.
  for (char byte : bytes)
    if (std::optional<std::string> key = monitor.keys.Feed(static_cast<uint8_t>(byte)))
      if (keys_.size() < kMaxQueuedKeys) keys_.push_back(*key);
  // Dropped only now, so that keys sent just before a hang-up still count.
  if (!open) Drop(monitor);
}

void MirroredConsole::Serve() {
  if (listenFd_ < 0 && monitors_.empty()) return;
  epoll_event events[16];
  int count = epoll_wait(poller_, events, 16, 0);
  for (int i = 0; i < count; ++i) {
    int fd = events[i].data.fd;
    // Left for inner_->ReadKey; this descriptor is in the poller only to wake the waiter.
    if (fd == innerFd_) continue;
    if (fd == listenFd_) {
      for (int accepted = AcceptMonitor(listenFd_); accepted >= 0;
           accepted = AcceptMonitor(listenFd_))
        AddMonitor(accepted);
      continue;
    }
    auto found = std::find_if(monitors_.begin(), monitors_.end(),
                              [fd](const std::unique_ptr<Monitor>& m) { return m->fd == fd; });
    if (found == monitors_.end()) continue;
    Monitor& monitor = **found;
    if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ReadKeys(monitor);
    if (!monitor.dropped && (events[i].events & EPOLLOUT)) {
      // The backlog goes first; Update then adds what has changed since, and does nothing if some
      // backlog remains.
      Flush(monitor);
      Update(monitor);
    }
  }
  SweepDropped();
}

std::string MirroredConsole::ReadKey() {
  Serve();
  if (!keys_.empty()) {
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
  }
  std::string key = inner_->ReadKey();
  SyncInnerFd();
  return key;
}

void MirroredConsole::Refresh() {
  inner_->Refresh();
  if (monitors_.empty()) return;
  for (const std::unique_ptr<Monitor>& monitor : monitors_) Update(*monitor);
  SweepDropped();
}

void MirroredConsole::Restore() {
  if (restored_) return;
  for (const std::unique_ptr<Monitor>& monitor : monitors_) {
    Update(*monitor);
    // A monitor with half a message still queued gets no goodbye, as its bytes would land inside
    // that message.
    if (!monitor->dropped && !monitor->Behind())
      SendSome(monitor->fd, EncodeBye("the visit has ended"));
    Drop(*monitor);
  }
  monitors_.clear();
  restored_ = true;
  if (listenFd_ >= 0) {
    // The record is one for the whole process, so it is disarmed only if it still names this
    // console's socket.
    if (socketPath_ == socketToRemove.path) socketToRemove.armed = 0;
    RemoveSocketFile(socketPath_.c_str(), socketInode_);
    epoll_ctl(poller_, EPOLL_CTL_DEL, listenFd_, nullptr);
    CloseDescriptor(listenFd_);
    listenFd_ = -1;
  }
  inner_->Restore();
}

std::unique_ptr<Console> MakeMirroredConsole(std::unique_ptr<Console> inner) {
  return std::make_unique<MirroredConsole>(std::move(inner), MonitorDirectory(),
                                           CurrentDirectory());
}

}  // namespace wmbls
