#include "terminal/input.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "session/caller_line.h"
#include "session/line_output.h"
#include "session/timer.h"
#include "session/visit_end.h"
#include "terminal/caller_keys.h"
#include "terminal/colour_text.h"
#include "terminal/monitor_status.h"
#include "terminal/screen_writer.h"

namespace wmbls {
namespace {

constexpr char kCtrlT = 20;
constexpr char kDelete = 127;
const std::string kCursorBlock = "\xDE\b";
// Where a chat line ends, the cursor block goes to the next line.
const std::string kChatLineBreak = " " + kCrLf + kCursorBlock;
const std::string kChatBanner =
    kCrLf + kCrLf + "`%     Doctor Hammer `$has broken in to `%chat `$with you!" + kCrLf + kCrLf;

// The idle rule of a wait: the visit ends once the seconds since the wait
// began lie between two and five minutes (across midnight the count jumps
// past the window, and the wait goes on). A line field counts both edges
// in the window, a wait for one key neither.
enum class IdleEdges { kIncluded, kExcluded };

bool IdleTooLong(double elapsed, IdleEdges edges) {
  if (edges == IdleEdges::kIncluded) return elapsed >= 120 && elapsed <= 300;
  return elapsed > 120 && elapsed < 300;
}

// Texts compare byte by byte as unsigned characters.
bool Above(std::string_view key, char limit) {
  return key.compare(std::string_view(&limit, 1)) > 0;
}

bool NotAbove(std::string_view key, char limit) { return !Above(key, limit); }

// Waits until `look` finds what ends the wait: each pass has a safe
// point and the idle rule first, and between passes the wait sleeps until
// input may be there or the next tick is due, with the sysop's monitors
// told first what the visit is doing. `look` returns nothing to go on.
template <typename Look>
auto AwaitInput(CallerLine& line, IdleEdges edges, Look look) {
  // From a start rounded to a whole second, on the seconds-since-midnight
  // clock.
  double start = RoundHalfEven(line.timer.clock.SecondsSinceMidnight());
  line.keyWaitStart = start;
  for (;;) {
    SafePoint(line.timer);
    if (IdleTooLong(std::fabs(line.timer.clock.SecondsSinceMidnight() - start), edges))
      throw IdleTimeOut{};
    if (auto found = look()) return *found;
    PublishStatus(line);
    WaitForInput(line.timer);
  }
}

// What a line field's pass waits for: a local key if there is one (a local
// key without a character stands for no key of the line), otherwise the
// caller's keys.
struct FieldInput {
  std::optional<std::string> localKey;
};

FieldInput AwaitFieldInput(CallerLine& line) {
  return AwaitInput(line, IdleEdges::kIncluded, [&line]() -> std::optional<FieldInput> {
    std::string key = line.console.ReadKey();
    if (!key.empty()) return FieldInput{key};
    CheckCarrier(line);
    if (CallerKeyWaiting(line)) return FieldInput{std::nullopt};
    return std::nullopt;
  });
}

// One key typed into a line; true for the Enter that ends it. Control keys
// and keys without a character (a cursor key, from either side) are ignored.
bool TypeIntoLine(CallerLine& line, std::string& typed, const std::string& key, int maxLength) {
  if (key == "\r") {
    ShowText(line, " \b");
    return true;
  }
  if (key == "\b" || key == std::string(1, kDelete)) {
    if (!typed.empty()) {
      ShowText(line, " \b\b \b");
      ShowText(line, kCursorBlock);
      typed.pop_back();
    }
  } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 &&
             static_cast<int>(typed.size()) < maxLength) {
    // Not through ShowText: colour codes are echoed and kept as typed.
    SendToCaller(line, key);
    LocalScreenWrite(line, key);
    typed += key;
    ShowText(line, kCursorBlock);
  }
  return false;
}

}  // namespace

std::string WaitKey(CallerLine& line) { return WaitKeyOrChatEnd(line).value_or("?"); }

std::optional<std::string> WaitKeyOrChatEnd(CallerLine& line) {
  // What ends a pass of the wait: a key from either side (or none, when
  // the line is found lost), or the sysop ending the chat.
  enum class KeyWaitEnd { kKey, kChatEnded };
  for (;;) {
    std::string key;
    KeyWaitEnd end =
        AwaitInput(line, IdleEdges::kExcluded, [&line, &key]() -> std::optional<KeyWaitEnd> {
          if (line.serial.CarrierLost()) return KeyWaitEnd::kKey;
          key = line.console.ReadKey();
          if (key == std::string(1, kCtrlT)) {
            if (line.chat == ChatMode::kChatting) {
              line.chat = ChatMode::kOffered;
              return KeyWaitEnd::kChatEnded;
            }
            if (line.chat == ChatMode::kOffered) {
              line.chat = ChatMode::kChatting;
              ShowText(line, kChatBanner);
            }
          }
          if (!key.empty()) {
            if (line.chat == ChatMode::kChatting) SetColour(line, 12, 0);
            return KeyWaitEnd::kKey;
          }
          if (CallerKeyWaiting(line)) {
            if (line.chat == ChatMode::kChatting) SetColour(line, 10, 0);
            return KeyWaitEnd::kKey;
          }
          return std::nullopt;
        });
    if (end == KeyWaitEnd::kChatEnded) return std::nullopt;
    CheckCarrier(line);
    if (CallerKeyWaiting(line)) key = TakeCallerKey(line);

    bool chat = line.chat == ChatMode::kChatting;
    // Modern terminals send delete for the backspace key.
    if (chat && key == std::string(1, kDelete)) key = "\b";
    if ((Above(key, 31) && NotAbove(key, 127)) || (key == "\t" && chat)) {
      ShowText(line, key);
      if (chat) ShowText(line, kCursorBlock);
    }
    if (chat && key == "\b") ShowText(line, " \b\b" + kCursorBlock);
    if (chat) {
      int column = line.console.Screen().CursorColumn();
      if ((column >= 60 && key == " ") || column >= 78 || key == "\r")
        ShowText(line, kChatLineBreak);
      continue;
    }
    return key;
  }
}

std::string InputLine(CallerLine& line, int maxLength) {
  std::string typed;
  FlushCallerKeys(line);
  ShowText(line, kCursorBlock);
  for (;;) {
    if (std::optional<std::string> local = AwaitFieldInput(line).localKey) {
      if (TypeIntoLine(line, typed, *local, maxLength)) return typed;
      continue;
    }
    // The caller's keys one by one, as if typed one by one, each after the
    // timer, the signals and the carrier have had their turn and with one
    // look at the line; a pass takes a bounded number, so that a paste
    // without end also comes back to the local keyboard.
    for (size_t taken = 0; taken < kMostCallerBytesHeld && CallerKeyWaiting(line); ++taken) {
      SafePoint(line.timer);
      CheckCarrier(line);
      if (TypeIntoLine(line, typed, TakeCallerKey(line), maxLength)) {
        // What came with the Enter is the next reader's.
        GatherCallerKeys(line);
        return typed;
      }
    }
  }
}

}  // namespace wmbls
