/*
 * Shows one node's visit on the local terminal and passes the keys typed there back to it.
 * AttachToNode opens the link before it touches the terminal, then loops: draw, wait for keys or
 * messages, apply messages through WatchedScreen::Take, send keys. Every way out of the loop leads
 * to the same end, so raw mode is left before the farewell line is printed.
 */
#include "monitor/attach.h"

#include "monitor/node_link.h"
#include "platform/key_decoder.h"
#include "platform/monitor_socket.h"
#include "platform/process.h"
#include "platform/raw_terminal.h"
#include "platform/screen_render.h"

namespace wmbls {
namespace {

constexpr int kAnswerMs = 3000;
// How long a half-received key may hold up the wait before the decoder is told of a pause.
constexpr int kEscapePauseMs = 50;
constexpr int kTerminalIn = 0;
constexpr int kTerminalOut = 1;

std::string NodeName(int node) { return "node " + std::to_string(node); }

}  // namespace

bool WatchedScreen::Take(const MonitorMessage& message) {
  switch (message.type) {
    case MonitorMessageType::kScreen:
      if (ApplyScreen(message.payload, image_)) {
        hasImage_ = true;
        return true;
      }
      break;
    case MonitorMessageType::kChanges:
      // Changes build on an earlier full screen, so before one has arrived they count as
      // unreadable.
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

int AttachToNode(const std::string& directory, int node) {
  NodeLink link;
  std::string detail;
  switch (link.Open(directory, node, kAnswerMs, detail)) {
    case NodeLink::Outcome::kConnected:
      break;
    case NodeLink::Outcome::kNoVisit:
      WriteErrorLine("wmbls-monitor: no visit runs on " + NodeName(node) + ".");
      return 1;
    case NodeLink::Outcome::kStale:
      WriteErrorLine("wmbls-monitor: no visit runs on " + NodeName(node) +
                     " (its socket is stale, left by a visit that was killed).");
      return 1;
    default:
      WriteErrorLine("wmbls-monitor: cannot watch " + NodeName(node) + ": " + detail + ".");
      return 1;
  }
  if (!EnterRawTerminal(kTerminalIn, kTerminalOut)) {
    WriteErrorLine("wmbls-monitor: watching a node needs a terminal.");
    return 1;
  }
  WatchedScreen watched;
  ScreenImage shown;
  // While this is false, RenderScreen gets no earlier screen to compare with.
  bool shownValid = false;
  KeyDecoder decoder;
  std::string farewell;
  bool keyboardOpen = true;
  for (;;) {
    if (StopRequested()) {
      farewell = "stopped; the visit on " + NodeName(node) + " goes on.";
      break;
    }
    // Draw what has changed.
    if (TakeTerminalResize()) {
      // The cleared terminal no longer matches `shown`, so the next drawing must start from
      // nothing.
      WriteAll(kTerminalOut, "\x1b[0m\x1b[2J");
      shownValid = false;
    }
    if (watched.HasImage()) {
      std::string out = RenderScreen(shownValid ? &shown : nullptr, watched.Image());
      if (!out.empty()) WriteAll(kTerminalOut, out);
      shown = watched.Image();
      shownValid = true;
    }
    // A closed keyboard is passed as -1, so that its end of input does not wake the loop again and
    // again.
    std::vector<bool> ready = WaitReadable({keyboardOpen ? kTerminalIn : -1, link.Fd()},
                                           decoder.Pending() ? kEscapePauseMs : -1);
    // The visit's messages.
    bool closed = false, ended = false;
    bool read = ready[1];
    while (std::optional<MonitorMessage> message = link.Next(read, closed)) {
      // One socket read per round is enough; the further calls take messages already buffered.
      read = false;
      if (!watched.Take(*message)) {
        ended = true;
        break;
      }
    }
    if (ended || closed) {
      // The loop will not reach the drawing step again, so the last changes are drawn here.
      if (watched.HasImage()) {
        std::string out = RenderScreen(shownValid ? &shown : nullptr, watched.Image());
        WriteAll(kTerminalOut, out);
      }
      farewell = "the visit on " + NodeName(node) + " has ended" +
                 (watched.Ending().empty() || watched.Ending() == "the visit has ended"
                      ? std::string()
                      : " (" + watched.Ending() + ")") +
                 ".";
      break;
    }
    // The sysop's keys.
    std::string bytes;
    // A failed read closes just the keyboard; the screen is still watched.
    if (ready[0] && !ReadWaiting(kTerminalIn, bytes)) keyboardOpen = false;
    bool detach = false;
    for (char c : bytes) {
      auto byte = static_cast<unsigned char>(c);
      // Keys typed before Ctrl-] in the same read are still sent, those after it are dropped.
      if (byte == kDetachKey) {
        detach = true;
        break;
      }
      if (std::optional<std::string> key = decoder.Feed(byte)) link.SendKey(*key);
    }
    if (detach) {
      farewell = "detached from " + NodeName(node) + "; the visit goes on.";
      break;
    }
    // A round without keyboard input settles a pending key, so a lone Escape is not held back.
    if (!ready[0] && decoder.Pending())
      if (std::optional<std::string> key = decoder.Pause()) link.SendKey(*key);
  }
  LeaveRawTerminal();
  WriteOutputLine("wmbls-monitor: " + farewell);
  return 0;
}

}  // namespace wmbls
