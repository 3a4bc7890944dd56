// The node's console offered to the sysop's monitors: a console that wraps
// the real one (a terminal, or none), shares its cells, and also shows them
// to every monitor attached to the node's socket and takes their keys as
// local keys.
//
// The visit never waits on a monitor: each monitor's socket is
// non-blocking, and a monitor that falls behind gets, once its socket takes
// bytes again, only the difference between what it was last sent and the
// screen of that moment.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "codec/screen_render.h"
#include "platform/console.h"

namespace wmbls {

class MirroredConsole : public Console {
 public:
  // `directory`: where the node's socket goes once the node is known (made
  // 0700 when missing); empty for none. `hostDirectory`: the board the
  // visit runs on (the host game's directory), which names the socket
  // beside the node, so that the nodes of several boards never collide.
  MirroredConsole(std::unique_ptr<Console> inner, std::string directory,
                  const std::string& hostDirectory);
  ~MirroredConsole() override;

  std::string ReadKey() override;
  void Refresh() override;
  // One descriptor for the waiter: readable when the real console has a
  // key, a monitor connects or sends keys, or a lagging monitor's socket
  // takes bytes again.
  int InputFd() const override { return poller_; }
  // Says goodbye to the monitors, removes the socket, restores the
  // terminal.
  void Restore() override;
  void SetStatus(const VisitStatus& status) override;
  std::vector<std::string> TakeReports() override;

  // Takes a connected monitor (accepted on the socket, or a test's end of a
  // socket pair): refused unless its user may watch.
  void AddMonitor(int fd);
  size_t MonitorCount() const { return monitors_.size(); }
  // The node's socket, empty while there is none.
  const std::string& SocketPath() const { return socketPath_; }

 private:
  struct Monitor;
  void StartListening(int node);
  void Serve();
  void Update(Monitor& monitor);
  void Flush(Monitor& monitor);
  void ReadKeys(Monitor& monitor);
  void Watch(int fd, bool write, bool add) const;
  void Drop(Monitor& monitor) const;
  void SweepDropped();
  void SyncInnerFd();
  void Report(const std::string& line);
  const ScreenImage& CurrentImage();

  std::unique_ptr<Console> inner_;
  std::string directory_;
  std::string hostDirectory_;  // canonical
  int poller_ = -1;
  int innerFd_ = -1;
  int listenFd_ = -1;
  std::string socketPath_;
  uint64_t socketInode_ = 0;
  bool listenTried_ = false;
  bool restored_ = false;
  VisitStatus status_;
  std::vector<std::unique_ptr<Monitor>> monitors_;
  std::deque<std::string> keys_;
  std::vector<std::string> reports_;
  ScreenImage image_;
  uint64_t imageVersion_ = 0;
  bool imageValid_ = false;
};

// The console of `inner` mirrored on the node's socket in the directory
// that MonitorDirectory() names, for the board of the current directory.
std::unique_ptr<Console> MakeMirroredConsole(std::unique_ptr<Console> inner);

}  // namespace wmbls
