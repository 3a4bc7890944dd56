#include "launch/login.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "codec/cp437.h"
#include "common/text.h"
#include "launch/login_field.h"
#include "launch/password_check.h"
#include "platform/clock.h"
#include "platform/secret_memory.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/waiter.h"

namespace wmbls {
namespace {

// The most bytes one look at the line reads.
constexpr size_t kMostBytesPerLook = 512;
// How long the LF or NUL of an Enter may take to follow its CR.
constexpr double kLineEndPause = 0.05;

enum class FieldEnd { kEntered, kTimeUp, kHungUp, kStopped };

LoginEnd EndOf(FieldEnd end) {
  switch (end) {
    case FieldEnd::kTimeUp:
      return LoginEnd::kTimeUp;
    case FieldEnd::kStopped:
      return LoginEnd::kStopped;
    default:
      return LoginEnd::kHungUp;
  }
}

// The caller's bytes as the fields take them, until the login's deadline.
// A LF or NUL straight after a CR is passed over: terminals send CR LF or
// CR NUL for one Enter. What was read and not yet taken is kept for the
// next field (a name and a password typed ahead together), and wiped.
class LoginReader {
 public:
  LoginReader(LoginLine& line, double deadline) : line_(line), deadline_(deadline) {}
  ~LoginReader() { Drop(); }
  LoginReader(const LoginReader&) = delete;
  LoginReader& operator=(const LoginReader&) = delete;

  FieldEnd Read(LoginField& field) {
    for (;;) {
      if (StopRequested()) return FieldEnd::kStopped;
      while (at_ < held_.size()) {
        auto byte = static_cast<uint8_t>(held_[at_++]);
        bool lineEnd = afterCr_ && (byte == '\n' || byte == '\0');
        afterCr_ = byte == '\r';
        if (lineEnd) continue;
        std::string echo;
        bool entered = field.Take(byte, echo);
        if (!echo.empty()) line_.serial.SendString(echo);
        if (entered) return FieldEnd::kEntered;
      }
      if (FieldEnd end = Look(deadline_); end != FieldEnd::kEntered) return end;
    }
  }

  // After the last Enter: its LF or NUL, also when it comes a moment
  // later, is not left for the module to read as a key.
  void PassLineEnd() {
    if (afterCr_ && at_ == held_.size())
      Look(std::min(deadline_, line_.clock.Monotonic() + kLineEndPause), 1);
    Drop();
  }

  // Waits `seconds` (within the deadline) whatever the caller sends, and
  // drops what was sent meanwhile. kEntered when the login may go on.
  FieldEnd Pause(double seconds) {
    double until = std::min(deadline_, line_.clock.Monotonic() + seconds);
    for (FieldEnd end = Look(until); end != FieldEnd::kTimeUp; end = Look(until))
      if (end != FieldEnd::kEntered) return end;
    Drop();
    afterCr_ = false;
    return line_.clock.Monotonic() >= deadline_ ? FieldEnd::kTimeUp : FieldEnd::kEntered;
  }

 private:
  // Reads what the line has (at most `most` bytes), or waits for it until
  // `until`; kEntered when bytes came.
  FieldEnd Look(double until, size_t most = kMostBytesPerLook) {
    Drop();
    for (;;) {
      if (StopRequested()) return FieldEnd::kStopped;
      held_ = line_.serial.ReadAvailable(most);
      if (!held_.empty()) return FieldEnd::kEntered;
      if (line_.serial.CarrierLost()) return FieldEnd::kHungUp;
      if (line_.clock.Monotonic() >= until) return FieldEnd::kTimeUp;
      line_.waiter.WaitUntil(until);
    }
  }

  void Drop() {
    WipeMemory(held_.data(), held_.size());
    held_.clear();
    at_ = 0;
  }

  LoginLine& line_;
  double deadline_;
  std::string held_;
  size_t at_ = 0;
  bool afterCr_ = false;
};

// The first caller who may log in: an unknown name has this one's hash
// computed, so that it costs what a known one does.
const CallerEntry& StandIn(const CallersList& callers) {
  return *std::find_if(callers.callers.begin(), callers.callers.end(),
                       [](const CallerEntry& entry) { return !entry.locked; });
}

// The caller of `name` when `password` is theirs, else nullptr; the hash
// is computed either way.
const CallerEntry* Check(const CallersList& callers, std::string_view name,
                         const LoginField& password) {
  const CallerEntry* entry = callers.Find(name);
  bool open = entry != nullptr && !entry->locked;
  const CallerEntry& against = open ? *entry : StandIn(callers);
  // The password as the sysop typed it into mkpasswd: UTF-8.
  std::array<char, LoginField::kCapacity * 3 + 1> utf8{};
  size_t length = 0;
  for (char c : password.Text()) {
    auto byte = static_cast<uint8_t>(c);
    if (byte < 128) {
      utf8[length++] = c;
      continue;
    }
    for (char part : Cp437Glyph(byte)) utf8[length++] = part;
  }
  bool matches = PasswordMatches(utf8.data(), against.hash);
  WipeMemory(utf8.data(), utf8.size());
  return open && matches ? entry : nullptr;
}

}  // namespace

LoginOutcome RunLogin(LoginLine& line, const CallersList& callers, const LoginSettings& settings,
                      const std::function<void(std::string_view name)>& refused) {
  LoginReader reader(line, line.clock.Monotonic() + settings.seconds);
  std::string banner = kCrLf + settings.board + kCrLf;
  if (settings.telnet)
    banner += "Telnet carries your password as you type it, unencrypted." + kCrLf;
  line.serial.SendString(banner);
  for (int tries = 1;; ++tries) {
    LoginField name(kMostNameCharacters, false);
    FieldEnd end;
    do {
      name.Clear();
      line.serial.SendString(kCrLf + "Name: ");
      end = reader.Read(name);
    } while (end == FieldEnd::kEntered && TrimBlanks(name.Text()).empty());
    if (end != FieldEnd::kEntered) return {EndOf(end), {}};
    line.serial.SendString(kCrLf + "Password: ");
    LoginField password(kMostPasswordCharacters, true);
    end = reader.Read(password);
    if (end != FieldEnd::kEntered) return {EndOf(end), {}};
    line.serial.SendString(kCrLf);
    const CallerEntry* caller = Check(callers, name.Text(), password);
    password.Clear();
    if (caller != nullptr) {
      reader.PassLineEnd();
      return {LoginEnd::kIn, caller->name};
    }
    refused(TrimBlanks(name.Text()));
    line.serial.SendString("Wrong name or password." + kCrLf);
    if (tries == kLoginTries) return {LoginEnd::kRefused, {}};
    end = reader.Pause(tries);
    if (end != FieldEnd::kEntered) return {EndOf(end), {}};
  }
}

std::string LoginFarewell(LoginEnd end) {
  switch (end) {
    case LoginEnd::kRefused:
      return kCrLf + "Three wrong tries. Goodbye." + kCrLf;
    case LoginEnd::kTimeUp:
      return kCrLf + kCrLf + "The time to log in is up. Please call again." + kCrLf;
    case LoginEnd::kStopped:
      return kCrLf + kCrLf + "The board is closing. Please call again later." + kCrLf;
    default:
      return {};
  }
}

std::string LoginRefusedLine(const std::string& time, const std::string& from,
                             std::string_view name) {
  std::string shown;
  for (char c : name) {
    auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte < 32 || byte == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += byte < 128 ? std::string(1, c) : Cp437Glyph(byte);
    }
  }
  return time + " wmbls-launch: login refused from " + from + ": name \"" + shown + "\"";
}

}  // namespace wmbls
