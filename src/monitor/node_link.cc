#include "monitor/node_link.h"

#include "platform/clock.h"
#include "watch/monitor_socket.h"

namespace wmbls {
namespace {

// Milliseconds left until `deadline` on the monotonic clock.
int MillisecondsLeft(Clock& clock, double deadline) {
  double left = deadline - clock.Monotonic();
  return left <= 0 ? 0 : static_cast<int>(left * 1000) + 1;
}

}  // namespace

NodeLink::~NodeLink() { CloseDescriptor(fd_); }

NodeLink::Outcome NodeLink::Open(const std::string& path, int timeoutMs, std::string& detail) {
  switch (ConnectToPath(path, fd_, detail)) {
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
  std::unique_ptr<Clock> clock = MakeSystemClock();
  double deadline = clock->Monotonic() + timeoutMs / 1000.0;
  for (;;) {
    bool closed = false;
    std::optional<MonitorMessage> message = Next(true, closed);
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
    int left = MillisecondsLeft(*clock, deadline);
    if (left == 0) {
      detail = "the visit did not answer";
      return Outcome::kNoAnswer;
    }
    WaitReadable({fd_}, left);
  }
}

std::optional<MonitorMessage> NodeLink::Next(bool read, bool& closed) {
  if (pending_) {
    std::optional<MonitorMessage> message = std::move(pending_);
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
  std::unique_ptr<Clock> clock = MakeSystemClock();
  double deadline = clock->Monotonic() + timeoutMs / 1000.0;
  bool read = false;
  for (;;) {
    bool closed = false;
    while (std::optional<MonitorMessage> message = Next(read, closed)) {
      read = false;
      if (message->type == type) return message;
    }
    if (closed) return std::nullopt;
    int left = MillisecondsLeft(*clock, deadline);
    if (left == 0) return std::nullopt;
    WaitReadable({fd_}, left);
    read = true;
  }
}

bool NodeLink::SendKey(const std::string& key) const { return SendAll(fd_, key); }

VisitProbe ProbeVisit(const std::string& path, int timeoutMs) {
  VisitProbe probe;
  NodeLink link;
  probe.outcome = link.Open(path, timeoutMs, probe.detail);
  if (probe.outcome != NodeLink::Outcome::kConnected) return probe;
  std::optional<MonitorMessage> message = link.WaitFor(MonitorMessageType::kStatus, timeoutMs);
  if (message) probe.status = DecodeStatus(message->payload);
  if (!probe.status) probe.detail = "the visit sent no status";
  return probe;
}

}  // namespace wmbls
