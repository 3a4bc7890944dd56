// The launcher's login: before any node is taken, the caller on the line
// names a BBS user of the callers file and gives that line's password.
//
// The board's banner, then "Name: " and "Password: " (not echoed). A
// wrong name and a wrong password get the same answer, "Wrong name or
// password.", after the same work (an unknown name has a caller's hash
// checked all the same); after the first and the second the caller waits
// one and then two seconds, and the third ends the call. The whole login
// has a bounded time, idle or not. Every refusal is reported through
// `refused` with the name tried, never the password.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "launch/callers_file.h"

namespace wmbls {

class Clock;
class SerialKit;
class Waiter;

// The caller's line, open, and the clock and waiter it is waited on with.
struct LoginLine {
  SerialKit& serial;
  Clock& clock;
  Waiter& waiter;
};

struct LoginSettings {
  std::string board;    // named in the banner, in code page 437
  bool telnet = false;  // the banner says that the line is clear text
  double seconds = 60;  // the time the whole login may take
};

inline constexpr int kLoginTries = 3;
// The most characters of a password.
inline constexpr size_t kMostPasswordCharacters = 128;

enum class LoginEnd {
  kIn,       // the caller is `user`
  kRefused,  // three wrong tries
  kTimeUp,   // the login took too long
  kHungUp,   // the caller went
  kStopped,  // a stop signal came
};

struct LoginOutcome {
  LoginEnd end = LoginEnd::kHungUp;
  std::string user;  // the name as the callers file gives it (code page 437)
};

// Runs the login on `line` against `callers`, which lets somebody in
// (CallersList::AnyoneMayLogIn). `refused` is told each wrong name or
// password with the name as typed (code page 437).
LoginOutcome RunLogin(LoginLine& line, const CallersList& callers, const LoginSettings& settings,
                      const std::function<void(std::string_view name)>& refused);

// What the caller is told before the call ends, for each way but kIn.
std::string LoginFarewell(LoginEnd end);

// The log line of a refused login: the time (ISO 8601), where the caller
// called from, and the name tried, in quotes, shown in UTF-8 with quotes
// and backslashes escaped. The address stands before anything the caller
// chose, so that a pattern for it cannot be led astray by a name.
std::string LoginRefusedLine(const std::string& time, const std::string& from,
                             std::string_view name);

}  // namespace wmbls
