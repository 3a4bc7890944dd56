// Watching one node: its screen drawn on the sysop's terminal, the sysop's
// keys sent to the visit as local keys.
#pragma once

#include <optional>
#include <string>

#include "watch/monitor_protocol.h"

namespace wmbls {

// Ctrl-]: leaves the node, the visit goes on.
constexpr unsigned char kDetachKey = 0x1D;

// What the screen of a watched node looks like so far, and why watching
// ended.
class WatchedScreen {
 public:
  // Applies one message from the visit; false when the message ends the
  // watch (bye) or is malformed, with the reason in `ending`.
  bool Take(const MonitorMessage& message);
  const ScreenImage& Image() const { return image_; }
  bool HasImage() const { return hasImage_; }
  const std::string& Ending() const { return ending_; }

 private:
  ScreenImage image_;
  bool hasImage_ = false;
  std::string ending_;
};

class Clock;
class NodeLink;
class Waiter;

// The sysop's terminal as the watch of a node uses it.
class WatchTerminal {
 public:
  virtual ~WatchTerminal() = default;
  // Adds what the sysop has typed to `bytes`, without waiting; false once
  // the keyboard has closed.
  virtual bool Read(std::string& bytes) = 0;
  virtual void Write(const std::string& bytes) = 0;
  // True once after each change of the terminal's size.
  virtual bool TakeResize() = 0;
  // Whether the monitor has been told to stop (by a signal).
  virtual bool StopRequested() = 0;
};

// Watches `node` through `link`, open and greeted: draws the visit's
// screen on `terminal` and sends the sysop's keys to the visit, until the
// sysop presses Ctrl-], the visit ends or the monitor is stopped. Sleeps on
// `waiter`, which wakes when the terminal or the link may have bytes, and
// takes a lone Escape as the key after a pause on `clock`. Returns what
// ended the watch, as the monitor tells it.
std::string WatchNode(NodeLink& link, int node, WatchTerminal& terminal, Clock& clock,
                      Waiter& waiter);

// Attaches the terminal of standard input and output to `node`'s visit
// until the sysop presses Ctrl-] or the visit ends; returns the exit
// status. `board` (a canonical host directory) picks the board; empty
// takes the one board that has a visit on the node, and asks for one when
// several have.
int AttachToNode(const std::string& directory, int node, const std::string& board = "");

}  // namespace wmbls
