#include "terminal/input.h"

#include <algorithm>
#include <cmath>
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
constexpr char kEscape = 27;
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
    visit.keyWaitStart = start_;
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

// The next group of keys for a line: a local key if there is one (a local
// key without a character gives an empty group), otherwise every key the
// caller has waiting.
std::string AwaitGroup(Session& visit) {
  IdleClock idle(visit);
  for (;;) {
    SafePoint(visit);
    double elapsed = idle.Elapsed();
    if (elapsed >= 120 && elapsed <= 300) throw IdleTimeOut{};
    std::string key = visit.io.console.ReadKey();
    if (!key.empty()) return key.size() == 1 ? key : std::string();
    CheckCarrier(visit);
    if (CallerKeyWaiting(visit)) break;
    AwaitInput(visit);
  }
  std::string group;
  while (CallerKeyWaiting(visit)) {
    group += TakeCallerKey(visit);
    CheckCarrier(visit);
  }
  return group;
}

// Where the escape sequence that starts at `at` ends within the group: a
// cursor or function key (ESC [ ... or ESC O and a final character) is
// skipped whole, so that its tail does not land in the line.
size_t EndOfSequence(std::string_view group, size_t at) {
  size_t next = at + 1;
  if (next >= group.size() || (group[next] != '[' && group[next] != 'O')) return at;
  ++next;
  while (next < group.size() && group[next] >= 0x20 && group[next] <= 0x3F) ++next;
  return std::min(next, group.size() - 1);
}

}  // namespace

std::string WaitKey(Session& visit) {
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
        if (visit.chatMode == 2) {
          visit.chatMode = 1;
          return "?";
        }
        if (visit.chatMode == 1) {
          visit.chatMode = 2;
          ShowText(visit, kChatBanner);
        }
      }
      if (!key.empty()) {
        if (visit.chatMode == 2) SetColour(visit, 12, 0);
        break;
      }
      if (CallerKeyWaiting(visit)) {
        if (visit.chatMode == 2) SetColour(visit, 10, 0);
        break;
      }
      AwaitInput(visit);
    }
    CheckCarrier(visit);
    if (CallerKeyWaiting(visit)) key = std::string(1, TakeCallerKey(visit));

    bool chat = visit.chatMode == 2;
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
  visit.io.serial.FlushInput();
  ShowText(visit, kCursorBlock);
  for (;;) {
    std::string group = AwaitGroup(visit);
    // The keys of a group are taken one by one, as if typed one by one.
    for (size_t at = 0; at < group.size(); ++at) {
      CheckCarrier(visit);
      char key = group[at];
      if (key == '\r') {
        HoldCallerKeys(visit, std::string_view(group).substr(at + 1));
        ShowText(visit, " \b");
        return line;
      }
      if (key == '\b' || key == kDelete) {
        if (!line.empty()) {
          ShowText(visit, " \b\b \b");
          ShowText(visit, kCursorBlock);
          line.pop_back();
        }
      } else if (key == kEscape) {
        at = EndOfSequence(group, at);
      } else if (static_cast<unsigned char>(key) >= 32 &&
                 static_cast<int>(line.size()) < maxLength) {
        // Not through ShowText: colour codes are echoed and kept as typed.
        const std::string typed(1, key);
        SendToCaller(visit, typed);
        LocalScreenWrite(visit, typed);
        line += typed;
        ShowText(visit, kCursorBlock);
      }
    }
  }
}

}  // namespace wmbls
