// The login of a call on the launcher's standard input and output, on the
// machine: the callers file read afresh, the line opened as the module
// opens it (telnet, charset), the login run, and each outcome reported.
#pragma once

#include <optional>
#include <string>

#include "codec/call_log.h"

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

struct LoginCallOutcome {
  // The BBS user the caller logged in as; nothing when the call ends here.
  std::optional<std::string> user;
  int status = 0;  // the exit status when it ends here
  // How it ended, for the call log, and the cause of an error.
  CallEnding ending = CallEnding::kError;
  std::string cause;
};

// The BBS user the caller logged in as, with the line closed again (and a
// terminal put back) for the module; or the end of the call here, the
// caller told why and the sysop's report written, with exit status 1 when
// the callers file or the line cannot serve, else 0.
LoginCallOutcome LogInCaller(const LoginCallSettings& settings);

}  // namespace wmbls
