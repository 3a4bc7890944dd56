#include "terminal/input.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "common/text.h"
#include "session/line_output.h"
#include "session/session.h"
#include "session/timer.h"
#include "terminal/caller_keys.h"
#include "terminal/colour_text.h"
#include "terminal/monitor_status.h"
#include "terminal/screen_writer.h"

namespace wmbls {
namespace {

constexpr char kCtrlT = 20;
constexpr char kDelete = 127;
const std::string kCursorBlock = "\xDE\b";
const std::string kChatBanner = std::string(kCrLf) + std::string(kCrLf) +
                                "`%     Doctor Hammer `$has broken in to `%chat `$with you!" +
                                std::string(kCrLf) + std::string(kCrLf);

// Seconds since the wait began, on the seconds-since-midnight clock, from a
// start rounded to a whole second.
class IdleClock {
 public:
  explicit IdleClock(Session& visit)
      : visit_(visit), start_(RoundHalfEven(visit.io.clock.SecondsSinceMidnight())) {
    visit.line.keyWaitStart = start_;
  }
  double Elapsed() const { return std::fabs(visit_.io.clock.SecondsSinceMidnight() - start_); }

 private:
  Session& visit_;
  double start_;
};

// Texts compare byte by byte as unsigned characters.
bool Above(std::string_view key, char limit) {
  return key.compare(std::string_view(&limit, 1)) > 0;
}

bool NotAbove(std::string_view key, char limit) { return !Above(key, limit); }

// A wait for a key, with the sysop's monitors told first what the visit is
// doing.
void AwaitInput(Session& visit) {
  PublishStatus(visit);
  WaitForInput(visit);
}

// Waits for the keys of a line's next pass: a local key if there is one
// (a local key without a character stands for no key of the line),
// otherwise nothing, and the caller's keys are waiting.
std::optional<std::string> AwaitKeys(Session& visit) {
  IdleClock idle(visit);
  for (;;) {
    SafePoint(visit);
    double elapsed = idle.Elapsed();
    if (elapsed >= 120 && elapsed <= 300) throw IdleTimeOut{};
    std::string key = visit.io.console.ReadKey();
    if (!key.empty()) return key;
    CheckCarrier(visit);
    if (CallerKeyWaiting(visit)) return std::nullopt;
    AwaitInput(visit);
  }
}

// One key typed into a line; true for the Enter that ends it. Control keys
// and keys without a character (a cursor key, from either side) are ignored.
bool TypeIntoLine(Session& visit, std::string& line, const std::string& key, int maxLength) {
  if (key == "\r") {
    ShowText(visit, " \b");
    return true;
  }
  if (key == "\b" || key == std::string(1, kDelete)) {
    if (!line.empty()) {
      ShowText(visit, " \b\b \b");
      ShowText(visit, kCursorBlock);
      line.pop_back();
    }
  } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 &&
             static_cast<int>(line.size()) < maxLength) {
    // Not through ShowText: colour codes are echoed and kept as typed.
    SendToCaller(visit, key);
    LocalScreenWrite(visit, key);
    line += key;
    ShowText(visit, kCursorBlock);
  }
  return false;
}

}  // namespace

std::string WaitKey(Session& visit) { return WaitKeyOrChatEnd(visit).value_or("?"); }

std::optional<std::string> WaitKeyOrChatEnd(Session& visit) {
  SerialKit& serial = visit.io.serial;
  for (;;) {
    std::string key;
    IdleClock idle(visit);
    for (;;) {
      SafePoint(visit);
      double elapsed = idle.Elapsed();
      if (elapsed > 120 && elapsed < 300) throw IdleTimeOut{};
      if (serial.CarrierLost()) break;
      key = visit.io.console.ReadKey();
      if (key == std::string(1, kCtrlT)) {
        if (visit.line.chat == ChatMode::kChatting) {
          visit.line.chat = ChatMode::kOffered;
          return std::nullopt;
        }
        if (visit.line.chat == ChatMode::kOffered) {
          visit.line.chat = ChatMode::kChatting;
          ShowText(visit, kChatBanner);
        }
      }
      if (!key.empty()) {
        if (visit.line.chat == ChatMode::kChatting) SetColour(visit, 12, 0);
        break;
      }
      if (CallerKeyWaiting(visit)) {
        if (visit.line.chat == ChatMode::kChatting) SetColour(visit, 10, 0);
        break;
      }
      AwaitInput(visit);
    }
    CheckCarrier(visit);
    if (CallerKeyWaiting(visit)) key = TakeCallerKey(visit);

    bool chat = visit.line.chat == ChatMode::kChatting;
    // Modern terminals send delete for the backspace key.
    if (chat && key == std::string(1, kDelete)) key = "\b";
    if ((Above(key, 31) && NotAbove(key, 127)) || (key == "\t" && chat)) {
      ShowText(visit, key);
      if (chat) ShowText(visit, kCursorBlock);
    }
    if (chat && key == "\b") ShowText(visit, " \b\b" + kCursorBlock);
    if (chat) {
      int column = visit.io.console.Screen().CursorColumn();
      if ((column >= 60 && key == " ") || column >= 78 || key == "\r")
        ShowText(visit, " " + std::string(kCrLf) + kCursorBlock);
      continue;
    }
    return key;
  }
}

std::string InputLine(Session& visit, int maxLength) {
  std::string line;
  FlushCallerKeys(visit);
  ShowText(visit, kCursorBlock);
  for (;;) {
    if (std::optional<std::string> local = AwaitKeys(visit)) {
      if (TypeIntoLine(visit, line, *local, maxLength)) return line;
      continue;
    }
    // The caller's keys one by one, as if typed one by one, each after the
    // timer, the signals and the carrier have had their turn and with one
    // look at the line; a pass takes a bounded number, so that a paste
    // without end also comes back to the local keyboard.
    for (size_t taken = 0; taken < kMostCallerBytesHeld && CallerKeyWaiting(visit); ++taken) {
      SafePoint(visit);
      CheckCarrier(visit);
      if (TypeIntoLine(visit, line, TakeCallerKey(visit), maxLength)) {
        // What came with the Enter is the next reader's.
        GatherCallerKeys(visit);
        return line;
      }
    }
  }
}

}  // namespace wmbls
