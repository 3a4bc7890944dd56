#include "terminal/input.h"

#include <cmath>
#include <string_view>

#include "common/text.h"
#include "session/session.h"
#include "session/timer.h"
#include "terminal/colour_text.h"
#include "terminal/screen_writer.h"

namespace wmbls {
namespace {

constexpr char kCtrlT = 20;
const std::string kCursorBlock = "\xDE\b";
const std::string kChatBanner = std::string(kCrLf) + std::string(kCrLf) +
                                "`%     Doctor Hammer `$has broken in to `%chat `$with you!" +
                                std::string(kCrLf) + std::string(kCrLf);

// Seconds since the wait began, on the seconds-since-midnight clock, from a
// start rounded to a whole second.
class IdleClock {
 public:
  explicit IdleClock(Session& visit)
      : visit_(visit), start_(RoundHalfEven(visit.io.clock.SecondsSinceMidnight())) {}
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
      if (serial.CharWaiting()) {
        if (visit.chatMode == 2) SetColour(visit, 10, 0);
        break;
      }
      WaitForInput(visit);
    }
    CheckCarrier(visit);
    if (serial.CharWaiting()) key = std::string(1, static_cast<char>(serial.ReadChar()));

    bool chat = visit.chatMode == 2;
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
  SerialKit& serial = visit.io.serial;
  std::string line;
  serial.FlushInput();
  ShowText(visit, kCursorBlock);
  for (;;) {
    IdleClock idle(visit);
    std::string group;
    for (;;) {
      SafePoint(visit);
      double elapsed = idle.Elapsed();
      if (elapsed >= 120 && elapsed <= 300) throw IdleTimeOut{};
      group = visit.io.console.ReadKey();
      if (!group.empty()) break;
      CheckCarrier(visit);
      if (serial.CharWaiting()) break;
      WaitForInput(visit);
    }
    if (group.empty()) {
      while (serial.CharWaiting()) {
        group += static_cast<char>(serial.ReadChar());
        CheckCarrier(visit);
      }
    }
    for (char c : group) {
      CheckCarrier(visit);
      if (c == '\b' && !line.empty()) {
        ShowText(visit, " \b\b \b");
        ShowText(visit, kCursorBlock);
        line.pop_back();
      }
    }
    if (group == "\r") {
      ShowText(visit, " \b");
      return line;
    }
    if (Above(group, 31)) {
      CheckCarrier(visit);
      if (static_cast<int>(line.size()) < maxLength) {
        serial.SendString(group);
        LocalScreenWrite(visit, group);
        line += group;
        ShowText(visit, kCursorBlock);
      }
    }
  }
}

}  // namespace wmbls
