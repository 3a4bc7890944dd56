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

// Attaches the terminal of standard input and output to `node`'s visit
// until the sysop presses Ctrl-] or the visit ends; returns the exit
// status. `board` (a canonical host directory) picks the board; empty
// takes the one board that has a visit on the node, and asks for one when
// several have.
int AttachToNode(const std::string& directory, int node, const std::string& board = "");

}  // namespace wmbls
