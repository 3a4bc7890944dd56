/*
 * Chooses the socket of a node's visit, opens a link to it and runs one loop that draws the
 * visit's screen and sends typed keys back. AttachToNode prepares in a fixed order: socket, link,
 * raw mode, then WatchNode, whose closing sentence it prints once raw mode is left. In the loop,
 * messages go from the link into WatchedScreen, and its image is rendered against the last one
 * drawn; typed bytes go through KeyDecoder to the link.
 */
#include "monitor/attach.h"

#include <limits>
#include <memory>
#include <vector>

#include "codec/key_decoder.h"
#include "codec/screen_render.h"
#include "monitor/link_waiter.h"
#include "monitor/node_link.h"
#include "monitor/who_is_on.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"
#include "platform/runtime_dir.h"
#include "platform/waiter.h"
#include "platform/write_all.h"
#include "watch/monitor_socket.h"

namespace wmbls {
namespace {

// Limits each probe and the opening of the link separately, so probing several silent sockets in
// turn can take a multiple of this.
constexpr int kAnswerMs = 3000;
// An Escape byte may also begin a longer sequence, such as that of an arrow key, so it is held
// this long before it counts as a key.
constexpr int kEscapePauseMs = 50;
constexpr int kTerminalIn = 0;
constexpr int kTerminalOut = 1;

std::string NodeName(int node) { return "node " + std::to_string(node); }

}  // namespace

// A screen replaces the image; changes need an image to build on, so changes that come before the
// first screen end the watch as unreadable. A status is accepted and leaves the image alone. After
// a false return the last good image can still be drawn.
bool WatchedScreen::Take(const MonitorMessage& message) {
  switch (message.type) {
    case MonitorMessageType::kScreen:
      if (ApplyScreen(message.payload, image_)) {
        hasImage_ = true;
        return true;
      }
      break;
    case MonitorMessageType::kChanges:
      if (hasImage_ && ApplyChanges(message.payload, image_)) return true;
      break;
    case MonitorMessageType::kStatus:
      return true;
    case MonitorMessageType::kBye:
      ending_ = message.payload;
      return false;
  }
  ending_ = "the visit sent what this monitor cannot read";
  return false;
}

namespace {

// The socket of `node`'s visit: the board's, or the only one that answers.
// Empty, with the reason told, when there is none to take or several.
std::string ChooseSocket(const std::string& directory, int node, const std::string& board) {
  // A named board is not probed: its path follows from node and board, and opening the link finds
  // out whether a visit is there.
  if (!board.empty()) return NodeSocketPath(directory, node, BoardId(board));
  std::vector<std::string> paths;
  for (const NodeSocket& socket : NodeSockets(directory))
    if (socket.node == node) paths.push_back(socket.path);
  // With no socket found a path is still returned, so that opening it fails and the caller tells
  // why. An empty result is kept for a reason already told.
  if (paths.size() <= 1) return paths.empty() ? NodeSocketPath(directory, node, "") : paths[0];
  // Several boards: those whose visits answer count.
  std::vector<std::string> live;
  std::vector<std::string> boards;
  for (const std::string& path : paths) {
    VisitProbe probe = ProbeVisit(path, kAnswerMs);
    // Skipping both pushes together keeps `live` and `boards` in step.
    if (!probe.status) continue;
    live.push_back(path);
    boards.push_back(probe.status->hostDirectory);
  }
  if (live.size() == 1) return live[0];
  if (live.empty()) return paths[0];  // told below as that socket's outcome
  WriteErrorLine("wmbls-monitor: " + NodeName(node) + " runs on " + std::to_string(live.size()) +
                 " boards; name one with --board <host directory>:");
  // Each with the nodes its visits run on, to tell the boards apart.
  for (const std::string& one : boards) {
    std::vector<int> nodes;
    for (const NodeSocket& socket : NodeSockets(directory))
      if (socket.boardId == BoardId(one) && ProbeVisit(socket.path, kAnswerMs).status)
        nodes.push_back(socket.node);
    WriteErrorLine("  " + BoardWithNodes(one, nodes));
  }
  return {};
}

}  // namespace

std::string WatchNode(NodeLink& link, int node, WatchTerminal& terminal, Clock& clock,
                      Waiter& waiter) {
  WatchedScreen watched;
  ScreenImage shown;
  // False while the terminal's contents are not known to match `shown`: at the start and after a
  // resize. RenderScreen then gets null and draws everything.
  bool shownValid = false;
  KeyDecoder decoder;
  bool keyboardOpen = true;
  double pauseEnds = 0;  // when a pending Escape is taken alone
  for (;;) {
    if (terminal.StopRequested()) return "stopped; the visit on " + NodeName(node) + " goes on.";
    // Draw what has changed.
    if (terminal.TakeResize()) {
      terminal.Write("\x1b[0m\x1b[2J");
      shownValid = false;
    }
    if (watched.HasImage()) {
      std::string out = RenderScreen(shownValid ? &shown : nullptr, watched.Image());
      if (!out.empty()) terminal.Write(out);
      shown = watched.Image();
      shownValid = true;
    }
    // Without a pending Escape nothing is due at a set time, so only the terminal or the link
    // needs to end the wait.
    waiter.WaitUntil(decoder.Pending() ? pauseEnds : std::numeric_limits<double>::infinity());
    // The visit's messages.
    bool closed = false, ended = false;
    // True for the first call of a round only; the later calls empty out what has already arrived,
    // and then the keyboard gets its turn.
    bool read = true;
    while (std::optional<MonitorMessage> message = link.Next(read, closed)) {
      read = false;
      if (!watched.Take(*message)) {
        ended = true;
        break;
      }
    }
    // Messages taken in this round have not been drawn yet, and the drawing at the head of the
    // loop will not be reached again.
    if (ended || closed) {
      if (watched.HasImage()) {
        std::string out = RenderScreen(shownValid ? &shown : nullptr, watched.Image());
        if (!out.empty()) terminal.Write(out);
      }
      return "the visit on " + NodeName(node) + " has ended" +
             (watched.Ending().empty() || watched.Ending() == "the visit has ended"
                  ? std::string()
                  : " (" + watched.Ending() + ")") +
             ".";
    }
    // The sysop's keys.
    std::string bytes;
    if (keyboardOpen && !terminal.Read(bytes)) keyboardOpen = false;
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      // Tested before the decoder sees the byte, so Ctrl-] leaves even in the middle of a
      // sequence. Keys before it in the same read have been sent; bytes after it are dropped.
      if (byte == kDetachKey) return "detached from " + NodeName(node) + "; the visit goes on.";
      if (std::optional<std::string> key = decoder.Feed(byte)) link.SendKey(*key);
    }
    // An Escape read at 10.00 s sets the end to 10.05. A message that wakes the loop at 10.03
    // changes nothing; a round without bytes at 10.05 sends the lone Escape.
    if (!bytes.empty()) {
      pauseEnds = clock.Monotonic() + kEscapePauseMs / 1000.0;
    } else if (decoder.Pending() && clock.Monotonic() >= pauseEnds) {
      if (std::optional<std::string> key = decoder.Pause()) link.SendKey(*key);
    }
  }
}

namespace {

// The terminal of standard input and output, in raw mode.
class SystemWatchTerminal : public WatchTerminal {
 public:
  bool Read(std::string& bytes) override {
    if (!open_) return false;
    // Nothing typed is not a closed keyboard, hence true. Asking with no wait first keeps the read
    // from holding up the visit's screen.
    if (!WaitReadable({kTerminalIn}, 0)[0]) return true;
    open_ = ReadWaiting(kTerminalIn, bytes);
    return open_;
  }
  void Write(const std::string& bytes) override { WriteAll(kTerminalOut, bytes); }
  bool TakeResize() override { return TakeTerminalResize(); }
  // The qualifier is needed: without it the method would call itself.
  bool StopRequested() override { return wmbls::StopRequested(); }
  bool KeyboardOpen() const { return open_; }

 private:
  bool open_ = true;
};

}  // namespace

int AttachToNode(const std::string& directory, int node, const std::string& board) {
  std::string path = ChooseSocket(directory, node, board);
  if (path.empty()) return 1;
  std::string ofBoard = board.empty() ? "" : " of the board " + board;
  std::unique_ptr<Clock> clock = MakeSystemClock();
  SystemWatchTerminal terminal;
  // The link is built on the waiter, and the waiter needs the link's descriptor. This pointer
  // breaks the circle: it is null until the link exists, and -1 stands in for the descriptor. A
  // closed keyboard is left out the same way, since input at its end stays readable and would wake
  // the loop without pause.
  const NodeLink* watched = nullptr;
  std::unique_ptr<Waiter> waiter = MakeDescriptorWaiter(*clock, [&terminal, &watched] {
    return std::vector<int>{terminal.KeyboardOpen() ? kTerminalIn : -1,
                            watched != nullptr ? watched->Fd() : -1};
  });
  NodeLink link(*clock, *waiter);
  watched = &link;
  std::string detail;
  switch (link.Open(path, kAnswerMs, detail)) {
    case NodeLink::Outcome::kConnected:
      break;
    case NodeLink::Outcome::kNoVisit:
      WriteErrorLine("wmbls-monitor: no visit runs on " + NodeName(node) + ofBoard +
                     " (looked in " + directory + ").");
      return 1;
    case NodeLink::Outcome::kStale:
      WriteErrorLine("wmbls-monitor: no visit runs on " + NodeName(node) +
                     " (its socket is stale, left by a visit that was killed).");
      return 1;
    default:
      WriteErrorLine("wmbls-monitor: cannot watch " + NodeName(node) + ": " + detail + ".");
      return 1;
  }
  // Raw mode comes after every check of the link, so the errors above are printed on an ordinary
  // terminal.
  if (!EnterRawTerminal(kTerminalIn, kTerminalOut)) {
    WriteErrorLine("wmbls-monitor: watching a node needs a terminal.");
    return 1;
  }
  std::string farewell = WatchNode(link, node, terminal, *clock, *waiter);
  LeaveRawTerminal();
  WriteOutputLine("wmbls-monitor: " + farewell);
  return 0;
}

}  // namespace wmbls
