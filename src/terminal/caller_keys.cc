#include "terminal/caller_keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/key_decoder.h"
#include "session/session.h"
#include "session/timer.h"

namespace wmbls {
namespace {

constexpr uint8_t kEscape = 0x1B;
// A sequence longer than this is broken off: its bytes so far are one key.
constexpr size_t kLongestSequence = 32;

bool EndsAnEnter(uint8_t c) { return c == '\n' || c == '\0'; }

size_t HeldCount(const Session& visit) {
  return visit.line.keys.bytes.size() - visit.line.keys.start;
}

uint8_t HeldAt(const Session& visit, size_t at) {
  return static_cast<uint8_t>(visit.line.keys.bytes[visit.line.keys.start + at]);
}

// Takes `count` bytes off the front of what is held. The bytes taken are
// let go of in whole stretches, so that taking is linear in what was read.
void DropHeld(Session& visit, size_t count) {
  visit.line.keys.kept -= std::min(visit.line.keys.kept, count);
  visit.line.keys.start += count;
  if (visit.line.keys.start == visit.line.keys.bytes.size()) {
    visit.line.keys.bytes.clear();
    visit.line.keys.start = 0;
  } else if (visit.line.keys.start >= kMostCallerBytesHeld) {
    visit.line.keys.bytes.erase(0, visit.line.keys.start);
    visit.line.keys.start = 0;
  }
}

// One look at the line: what has arrived, up to a look's worth, is held
// while there is room and dropped beyond it. True when something arrived.
bool Look(Session& visit) {
  std::string arrived = visit.io.serial.ReadAvailable(kMostCallerBytesPerLook);
  size_t kept = std::min(kMostCallerBytesHeld - HeldCount(visit), arrived.size());
  visit.line.keys.bytes.append(arrived, 0, kept);
  visit.line.keys.dropped += arrived.size() - kept;
  return !arrived.empty();
}

// Whether a key is held, once the line feed or NUL that ended an Enter has
// been passed over.
bool KeyHeld(Session& visit) {
  while (HeldCount(visit) > 0) {
    if (!(visit.line.keys.afterCarriageReturn && EndsAnEnter(HeldAt(visit, 0)))) return true;
    DropHeld(visit, 1);
    visit.line.keys.afterCarriageReturn = false;
  }
  return false;
}

// Whether byte `at` of what is held is there, or arrives before `deadline`
// on the monotonic clock. The sleeps end at the deadline or the next tick,
// not at a local key, which would wake them at once.
bool Arrives(Session& visit, size_t at, double deadline) {
  while (HeldCount(visit) <= at) {
    if (Look(visit)) continue;
    CheckCarrier(visit);
    if (visit.io.clock.Monotonic() >= deadline) return false;
    visit.io.waiter.WaitUntil(std::min(deadline, NextTimerDeadline(visit)), false);
    SafePoint(visit);
  }
  return true;
}

bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// How many bytes of what is held, from the ESC at its front, make one key.
size_t SequenceLength(Session& visit) {
  double deadline = visit.io.clock.Monotonic() + kSequencePause;
  if (!Arrives(visit, 1, deadline)) return 1;
  uint8_t introducer = HeldAt(visit, 1);
  if (introducer != '[' && introducer != 'O') return 1;  // ESC and a key: each its own
  for (size_t at = 2; at < kLongestSequence; ++at) {
    if (!Arrives(visit, at, deadline)) return at;
    uint8_t byte = HeldAt(visit, at);
    // The Linux console's F1 to F5: ESC [ [ and one letter.
    if (introducer == '[' && at == 2 && byte == '[') return Arrives(visit, 3, deadline) ? 4 : 3;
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

bool CallerKeyWaiting(Session& visit) {
  Look(visit);
  return KeyHeld(visit);
}

std::string TakeCallerKey(Session& visit) {
  if (!KeyHeld(visit) && !CallerKeyWaiting(visit)) return {};
  uint8_t first = HeldAt(visit, 0);
  size_t length = first == kEscape ? SequenceLength(visit) : 1;
  std::string bytes = visit.line.keys.bytes.substr(visit.line.keys.start, length);
  DropHeld(visit, length);
  visit.line.keys.afterCarriageReturn = first == '\r';
  return length == 1 ? bytes : KeyOfSequence(bytes);
}

void GatherCallerKeys(Session& visit) {
  Look(visit);
  visit.line.keys.kept = HeldCount(visit);
}

void FlushCallerKeys(Session& visit) {
  visit.io.serial.FlushInput();
  visit.line.keys.bytes.resize(visit.line.keys.start + visit.line.keys.kept);
}

std::string DroppedInputReport(const Session& visit) {
  uint64_t dropped = visit.line.keys.dropped;
  if (dropped == 0) return {};
  std::string count = dropped == 1 ? "1 byte was" : std::to_string(dropped) + " bytes were";
  return " SYSOP: The caller sent more than the module holds; " + count + " dropped.";
}

}  // namespace wmbls
