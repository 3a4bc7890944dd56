// The monitor's connection to one node's visit.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "watch/monitor_protocol.h"

namespace wmbls {

class Clock;
class Waiter;

class NodeLink {
 public:
  enum class Outcome { kConnected, kNoVisit, kStale, kDenied, kOtherVersion, kNoAnswer, kFailed };

  // The waits for the visit's messages run on `clock`, and sleep on
  // `waiter`, which wakes when the link's descriptor may have bytes.
  NodeLink(Clock& clock, Waiter& waiter) : clock_(clock), waiter_(waiter) {}
  NodeLink(const NodeLink&) = delete;
  NodeLink& operator=(const NodeLink&) = delete;
  ~NodeLink();

  // Connects to the node socket at `path` and waits up to `timeoutMs` for
  // the visit's greeting. `detail` says what went wrong.
  Outcome Open(const std::string& path, int timeoutMs, std::string& detail);
  // Takes `fd`, a socket connected to a visit (closed with the link), and
  // waits up to `timeoutMs` for the visit's greeting.
  Outcome Greet(int fd, int timeoutMs, std::string& detail);
  int Fd() const { return fd_; }

  // The next message that has arrived, reading what the socket has first
  // when `read`; nothing when none is complete. `closed` is set once the
  // visit has closed the link.
  std::optional<MonitorMessage> Next(bool read, bool& closed);
  // Waits up to `timeoutMs` for a message of `type`, passing over others.
  std::optional<MonitorMessage> WaitFor(MonitorMessageType type, int timeoutMs);

  bool SendKey(const std::string& key) const;

 private:
  Clock& clock_;
  Waiter& waiter_;
  int fd_ = -1;
  MonitorStreamReader reader_;
  std::optional<MonitorMessage> pending_;  // taken with the greeting
};

// What the visit at a node socket says about itself, or why it says
// nothing (`status` empty, `detail` set unless no visit is there).
struct VisitProbe {
  NodeLink::Outcome outcome = NodeLink::Outcome::kFailed;
  std::optional<VisitStatus> status;
  std::string detail;
};
VisitProbe ProbeVisit(const std::string& path, int timeoutMs);
// The same through `link`, not yet open.
VisitProbe ProbeVisit(NodeLink& link, const std::string& path, int timeoutMs);

// The machine's clock and a waiter on a link's descriptor, for a NodeLink
// of the monitor's own.
struct SystemLinkTiming {
  SystemLinkTiming();
  ~SystemLinkTiming();
  std::unique_ptr<Clock> clock;
  std::unique_ptr<Waiter> waiter;  // wakes on `watched`'s descriptor
  const NodeLink* watched = nullptr;
};

}  // namespace wmbls
