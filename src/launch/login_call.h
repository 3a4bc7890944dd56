// The login of a call on the launcher's standard input and output, on the
// machine: the callers file read afresh, the line opened as the module
// opens it (telnet, charset), the login run, and each outcome reported.
#pragma once

#include <optional>
#include <string>

namespace wmbls {

struct LoginCallSettings {
  std::string callersFile;
  bool telnet = false;
  std::string charset;  // empty: as the environment says
  std::string board;    // as the command line gave it (UTF-8)
  double seconds = 60;
};

// What the caller is told when the game cannot be started.
inline constexpr char kCannotStart[] = "\r\nThe game cannot be started just now.\r\n";

// The BBS user the caller logged in as, with the line closed again (and a
// terminal put back) for the module; or nothing when the call ends here,
// the caller told why and the sysop's report written, with the exit
// status in `status` (1 when the callers file cannot serve, else 0).
std::optional<std::string> LogInCaller(const LoginCallSettings& settings, int& status);

}  // namespace wmbls
