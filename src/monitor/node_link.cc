/*
 * Connects to a visit's socket, waits for its greeting and hands out its messages one at a time.
 * Open turns the connect result into an outcome and leaves a connected socket to Greet, which
 * feeds bytes to the stream reader until that settles on a state. Next does the reading for both
 * Greet and WaitFor, which loop around it and sleep on the waiter until a fixed deadline.
 * ProbeVisit runs the whole sequence once to get a status.
 */
#include "monitor/node_link.h"

#include <vector>

#include "monitor/link_waiter.h"
#include "platform/clock.h"
#include "platform/waiter.h"
#include "watch/monitor_socket.h"

namespace wmbls {

NodeLink::~NodeLink() { CloseDescriptor(fd_); }

NodeLink::Outcome NodeLink::Open(const std::string& path, int timeoutMs, std::string& detail) {
  int fd = -1;
  switch (ConnectToPath(path, fd, detail)) {
    case LinkOutcome::kConnected:
      break;
    case LinkOutcome::kNoSocket:
      return Outcome::kNoVisit;
    case LinkOutcome::kStale:
      return Outcome::kStale;
    case LinkOutcome::kDenied:
      return Outcome::kDenied;
    case LinkOutcome::kFailed:
      return Outcome::kFailed;
  }
  return Greet(fd, timeoutMs, detail);
}

NodeLink::Outcome NodeLink::Greet(int fd, int timeoutMs, std::string& detail) {
  CloseDescriptor(fd_);
  fd_ = fd;
  double deadline = clock_.Monotonic() + timeoutMs / 1000.0;
  for (;;) {
    bool closed = false;
    std::optional<MonitorMessage> message = Next(true, closed);
    // The reader's state is judged before `closed`, so a visit that names another version and
    // hangs up at once is reported by what it said, not as a refusal.
    switch (reader_.GetState()) {
      case MonitorStreamReader::State::kReady:
        if (message) {
          // Put back for the caller: the reader hands out each message once.
          pending_ = std::move(message);
        }
        return Outcome::kConnected;
      case MonitorStreamReader::State::kOtherVersion:
        detail = "the visit speaks version " + std::to_string(reader_.PeerVersion()) +
                 " of the monitor's protocol, this monitor version " +
                 std::to_string(kMonitorProtocolVersion);
        return Outcome::kOtherVersion;
      case MonitorStreamReader::State::kNotAMonitorSocket:
        detail = "what answers there is not a visit of this module";
        return Outcome::kFailed;
      case MonitorStreamReader::State::kGreeting:
        break;
    }
    if (closed) {
      // Refused: another user's monitor, or too many monitors.
      detail = "the visit closed the connection";
      return Outcome::kDenied;
    }
    if (clock_.Monotonic() >= deadline) {
      detail = "the visit did not answer";
      return Outcome::kNoAnswer;
    }
    waiter_.WaitUntil(deadline);
  }
}

std::optional<MonitorMessage> NodeLink::Next(bool read, bool& closed) {
  if (pending_) {
    std::optional<MonitorMessage> message = std::move(pending_);
    // Moving out of an optional leaves it engaged; without the reset the emptied message would
    // come out again at the next call.
    pending_.reset();
    return message;
  }
  if (read) {
    std::string bytes;
    if (!ReceiveSome(fd_, bytes)) closed = true;
    reader_.Feed(bytes);
  }
  return reader_.Next();
}

std::optional<MonitorMessage> NodeLink::WaitFor(MonitorMessageType type, int timeoutMs) {
  double deadline = clock_.Monotonic() + timeoutMs / 1000.0;
  // The first pass takes only what the reader already holds: the wanted message may have come in
  // with the greeting, and the socket would not wake the waiter for bytes already read.
  bool read = false;
  for (;;) {
    bool closed = false;
    while (std::optional<MonitorMessage> message = Next(read, closed)) {
      read = false;
      if (message->type == type) return message;
    }
    if (closed) return std::nullopt;
    if (clock_.Monotonic() >= deadline) return std::nullopt;
    waiter_.WaitUntil(deadline);
    read = true;
  }
}

bool NodeLink::SendKey(const std::string& key) const { return SendAll(fd_, key); }

SystemLinkTiming::SystemLinkTiming() : clock(MakeSystemClock()) {
  // The lambda looks at `watched` at each wait, so the waiter can be made before its link exists.
  // It holds `this`, so the object must stay in place.
  waiter = MakeDescriptorWaiter(
      *clock, [this] { return std::vector<int>{watched != nullptr ? watched->Fd() : -1}; });
}

SystemLinkTiming::~SystemLinkTiming() = default;

VisitProbe ProbeVisit(const std::string& path, int timeoutMs) {
  SystemLinkTiming timing;
  // `link` keeps references into `timing`, which is declared first and so destroyed last.
  // `watched` must be set before the link opens, or the waits would sleep through arriving bytes.
  NodeLink link(*timing.clock, *timing.waiter);
  timing.watched = &link;
  return ProbeVisit(link, path, timeoutMs);
}

VisitProbe ProbeVisit(NodeLink& link, const std::string& path, int timeoutMs) {
  VisitProbe probe;
  probe.outcome = link.Open(path, timeoutMs, probe.detail);
  if (probe.outcome != NodeLink::Outcome::kConnected) return probe;
  std::optional<MonitorMessage> message = link.WaitFor(MonitorMessageType::kStatus, timeoutMs);
  if (message) probe.status = DecodeStatus(message->payload);
  if (!probe.status) probe.detail = "the visit sent no status";
  return probe;
}

}  // namespace wmbls
