#include "terminal/caller_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/key_decoder.h"
#include "session/caller_line.h"
#include "session/timer.h"

namespace wmbls {
namespace {

constexpr uint8_t kEscape = 0x1B;
// A sequence longer than this is broken off: its bytes so far are one key.
constexpr size_t kLongestSequence = 32;

bool EndsAnEnter(uint8_t c) { return c == '\n' || c == '\0'; }

size_t HeldCount(const CallerLine& line) { return line.keys.bytes.size() - line.keys.start; }

uint8_t HeldAt(const CallerLine& line, size_t at) {
  return static_cast<uint8_t>(line.keys.bytes[line.keys.start + at]);
}

// Takes `count` bytes off the front of what is held. The bytes taken are
// let go of in whole stretches, so that taking is linear in what was read.
void DropHeld(CallerLine& line, size_t count) {
  line.keys.kept -= std::min(line.keys.kept, count);
  line.keys.start += count;
  if (line.keys.start == line.keys.bytes.size()) {
    line.keys.bytes.clear();
    line.keys.start = 0;
  } else if (line.keys.start >= kMostCallerBytesHeld) {
    line.keys.bytes.erase(0, line.keys.start);
    line.keys.start = 0;
  }
}

// One look at the line: what has arrived, up to a look's worth, is held
// while there is room and dropped beyond it. True when something arrived.
bool Look(CallerLine& line) {
  std::string arrived = line.serial.ReadAvailable(kMostCallerBytesPerLook);
  size_t kept = std::min(kMostCallerBytesHeld - HeldCount(line), arrived.size());
  line.keys.bytes.append(arrived, 0, kept);
  line.keys.dropped += arrived.size() - kept;
  return !arrived.empty();
}

// Whether a key is held, once the line feed or NUL that ended an Enter has
// been passed over.
bool KeyHeld(CallerLine& line) {
  while (HeldCount(line) > 0) {
    if (!(line.keys.afterCarriageReturn && EndsAnEnter(HeldAt(line, 0)))) return true;
    DropHeld(line, 1);
    line.keys.afterCarriageReturn = false;
  }
  return false;
}

// Whether byte `at` of what is held is there, or arrives before `deadline`
// on the monotonic clock. The sleeps end at the deadline or the next tick,
// not at a local key, which would wake them at once.
bool Arrives(CallerLine& line, size_t at, double deadline) {
  while (HeldCount(line) <= at) {
    if (Look(line)) continue;
    CheckCarrier(line);
    if (line.timer.clock.Monotonic() >= deadline) return false;
    line.timer.waiter.WaitUntil(std::min(deadline, NextTimerDeadline(line.timer)), false);
    SafePoint(line.timer);
  }
  return true;
}

bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// How many bytes of what is held, from the ESC at its front, make one key.
size_t SequenceLength(CallerLine& line) {
  double deadline = line.timer.clock.Monotonic() + kSequencePause;
  if (!Arrives(line, 1, deadline)) return 1;
  uint8_t introducer = HeldAt(line, 1);
  if (introducer != '[' && introducer != 'O') return 1;  // ESC and a key: each its own
  for (size_t at = 2; at < kLongestSequence; ++at) {
    if (!Arrives(line, at, deadline)) return at;
    uint8_t byte = HeldAt(line, at);
    // The Linux console's F1 to F5: ESC [ [ and one letter.
    if (introducer == '[' && at == 2 && byte == '[') return Arrives(line, 3, deadline) ? 4 : 3;
    if (IsFinal(byte)) return at + 1;
    // Parameters and intermediates of CSI; the modifier digits some
    // terminals put into SS3. Anything else breaks the sequence off and
    // stands alone.
    bool inside = introducer == '[' ? byte >= 0x20 && byte <= 0x3F : byte >= '0' && byte <= '9';
    if (!inside) return at;
  }
  return kLongestSequence;
}

// The PC key an escape sequence stands for.
std::string KeyOfSequence(std::string_view bytes) {
  KeyDecoder decoder;
  std::optional<std::string> key;
  for (unsigned char byte : bytes) key = decoder.Feed(byte);
  if (key && !decoder.Pending() && key->size() == 2) return *key;
  return kUnknownCallerKey;
}

}  // namespace

bool CallerKeyWaiting(CallerLine& line) {
  Look(line);
  return KeyHeld(line);
}

std::string TakeCallerKey(CallerLine& line) {
  if (!KeyHeld(line) && !CallerKeyWaiting(line)) return {};
  uint8_t first = HeldAt(line, 0);
  size_t length = first == kEscape ? SequenceLength(line) : 1;
  std::string bytes = line.keys.bytes.substr(line.keys.start, length);
  DropHeld(line, length);
  line.keys.afterCarriageReturn = first == '\r';
  return length == 1 ? bytes : KeyOfSequence(bytes);
}

void GatherCallerKeys(CallerLine& line) {
  Look(line);
  line.keys.kept = HeldCount(line);
}

void FlushCallerKeys(CallerLine& line) {
  line.serial.FlushInput();
  line.keys.bytes.resize(line.keys.start + line.keys.kept);
}

std::string DroppedInputReport(const CallerLine& line) {
  uint64_t dropped = line.keys.dropped;
  if (dropped == 0) return {};
  std::string count = dropped == 1 ? "1 byte was" : std::to_string(dropped) + " bytes were";
  return " SYSOP: The caller sent more than the module holds; " + count + " dropped.";
}

}  // namespace wmbls
