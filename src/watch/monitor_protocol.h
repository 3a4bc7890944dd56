// What passes between a visit and the sysop's monitor on a node's socket.
//
// The visit starts with a greeting: the four bytes "WMON" and the version
// byte. Then come messages, each a type byte, a 16-bit length (high byte
// first) and that many bytes:
//   'S' the whole screen: cursor row and column, then 2000 cells of three
//       bytes (character, foreground, background), row by row;
//   'C' changes: cursor row and column, then runs of cells, each a row, a
//       first column, a count and the cells;
//   'T' the visit's status (see EncodeStatus);
//   'B' bye: the visit has ended; the text says why.
// The monitor sends keys: one byte each, or 0 and the scan code for a key
// without a character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/screen_render.h"
#include "platform/visit_status.h"

namespace wmbls {

constexpr uint8_t kMonitorProtocolVersion = 2;
constexpr size_t kMaxHostDirectory = 4096;
constexpr size_t kMonitorGreetingSize = 5;

enum class MonitorMessageType : uint8_t {
  kScreen = 'S',
  kChanges = 'C',
  kStatus = 'T',
  kBye = 'B',
};

struct MonitorMessage {
  MonitorMessageType type;
  std::string payload;
};

std::string EncodeGreeting(uint8_t version = kMonitorProtocolVersion);
std::string EncodeScreen(const ScreenImage& image);
// The cells that differ from `shown` (and the cursor); empty when nothing
// changed.
std::string EncodeChanges(const ScreenImage& shown, const ScreenImage& wanted);
// Node (16 bits), minutes, seconds and idle seconds (32 bits each), then
// the BBS user name, the game name and the place, each a length byte and
// its bytes (cut to 255), then the host directory, a 16-bit length and its
// bytes (cut to kMaxHostDirectory).
std::string EncodeStatus(const VisitStatus& status);
std::string EncodeBye(std::string_view reason);

// Applies a screen or changes message to `image`; false (image unchanged)
// when the payload is malformed.
bool ApplyScreen(std::string_view payload, ScreenImage& image);
bool ApplyChanges(std::string_view payload, ScreenImage& image);
std::optional<VisitStatus> DecodeStatus(std::string_view payload);

// Cuts the monitor's byte stream into the greeting and messages.
class MonitorStreamReader {
 public:
  enum class State { kGreeting, kReady, kNotAMonitorSocket, kOtherVersion };
  void Feed(std::string_view bytes) { buffer_ += bytes; }
  // Takes the greeting once it is complete; then the next complete
  // message, or nothing while one is incomplete.
  std::optional<MonitorMessage> Next();
  State GetState() const { return state_; }
  // The version the visit greeted with (once greeted).
  int PeerVersion() const { return peerVersion_; }

 private:
  std::string buffer_;
  size_t at_ = 0;
  State state_ = State::kGreeting;
  int peerVersion_ = -1;
};

// Turns the monitor's key bytes back into PC keys.
class MonitorKeyReader {
 public:
  // The key that `byte` completes, or nothing (the 0 before a scan code).
  std::optional<std::string> Feed(uint8_t byte);

 private:
  bool extended_ = false;
};

}  // namespace wmbls
