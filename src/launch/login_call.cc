#include "launch/login_call.h"

#include <memory>
#include <string_view>

#include "codec/utf8_input.h"
#include "launch/callers_file.h"
#include "launch/login.h"
#include "platform/call_log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/private_file.h"
#include "platform/process.h"
#include "platform/secret_memory.h"
#include "platform/serial.h"
#include "platform/serial_device.h"
#include "platform/signals.h"
#include "platform/waiter.h"
#include "platform/wall_time.h"

namespace wmbls {
namespace {

void Report(const std::string& line) { WriteErrorLine("wmbls-launch: " + line); }

// A call that ends because the board cannot serve it: the caller is told
// `told`, the sysop `problem`.
LoginCallOutcome CannotServe(const std::string& problem, const char* told) {
  Report(problem);
  WriteOutput(told);
  return {std::nullopt, 1, CallEnding::kError, problem};
}

// The callers file as it is now, or nothing when it cannot serve (the
// call's end then in `ended`).
std::optional<CallersList> ReadCallers(const std::string& path, LoginCallOutcome& ended) {
  std::string text;
  std::string problem = ReadPrivateFile(path, text);
  if (!problem.empty()) {
    ended = CannotServe(problem, kCannotStart);
    return std::nullopt;
  }
  CallersList callers = ParseCallers(text, path);
  for (const std::string& refused : callers.problems) Report(refused);
  if (!callers.AnyoneMayLogIn()) {
    ended = CannotServe(path +
                            " lets no caller in yet: add a line <BBS user name>:<password "
                            "hash> (see wmbls-launch(8))",
                        "\r\nThis board takes no callers yet. Please call again later.\r\n");
    return std::nullopt;
  }
  return callers;
}

std::string EndReport(LoginEnd end, const std::string& from, double seconds) {
  switch (end) {
    case LoginEnd::kRefused:
      return "the caller from " + from + " gave a wrong name or password " +
             std::to_string(kLoginTries) + " times; the call is ended";
    case LoginEnd::kTimeUp:
      return "the caller from " + from + " did not log in within " +
             std::to_string(static_cast<int>(seconds)) + " seconds; the call is ended";
    case LoginEnd::kStopped:
      return "stopped during the login of the caller from " + from;
    default:
      return "the caller from " + from + " hung up during the login";
  }
}

CallEnding EndingOf(LoginEnd end) {
  switch (end) {
    case LoginEnd::kRefused:
      return CallEnding::kRefused;
    case LoginEnd::kTimeUp:
      return CallEnding::kTimeUp;
    case LoginEnd::kStopped:
      return CallEnding::kCutOff;
    default:
      return CallEnding::kHungUp;
  }
}

// Where the caller calls from, as the login's reports show it: an address
// and a port and nothing else, or "local".
std::string ShownAddress(const std::string& address) {
  bool plain = !address.empty();
  for (char c : address)
    plain = plain && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                      c == '.' || c == ':' || c == '[' || c == ']');
  return plain ? address : "local";
}

}  // namespace

LoginCallOutcome LogInCaller(const LoginCallSettings& settings) {
  // The password passes through this process's memory.
  KeepMemoryPrivate();
  LoginCallOutcome ended;
  std::optional<CallersList> callers = ReadCallers(settings.callersFile, ended);
  if (!callers) return ended;

  // The line as the module will open it: COM1 on standard input and output.
  EnvLookup env = [&settings](const std::string& name) -> std::optional<std::string> {
    if (name == "WMBLS_TELNET") return settings.telnet ? "1" : "0";
    if (name == "WMBLS_CHARSET" && !settings.charset.empty()) return settings.charset;
    return SystemEnv(name);
  };
  std::unique_ptr<SerialKit> serial = MakeTtySerialKit(
      [](int port) { return port == 1 ? std::string("stdio") : std::string(); }, env);
  // COM1 as the module opens it, 8N1, the line's own speed, no FOSSIL.
  LineSettings com1;
  com1.port = 1;
  serial->OpenPort(com1);
  std::string problem = serial->SettingProblem();
  if (problem.empty()) problem = serial->OpenFailure();
  if (!problem.empty())
    return CannotServe("cannot open the caller's line: " + problem, kCannotStart);
  InstallStopSignals();
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<Console> console = MakeHeadlessConsole();
  std::unique_ptr<Waiter> waiter = MakeSystemWaiter(*clock, *console, *serial);
  LoginLine line{*serial, *clock, *waiter};

  Utf8Input board;
  LoginSettings login{board.Feed(settings.board), settings.telnet, settings.seconds};
  std::string from = ShownAddress(CallerAddress());
  LoginOutcome outcome = RunLogin(line, *callers, login, [&from](std::string_view name) {
    WriteErrorLine(LoginRefusedLine(LocalTimeStamp(), from, name));
  });
  serial->SendString(LoginFarewell(outcome.end));
  serial->ClosePort();
  if (outcome.end != LoginEnd::kIn) {
    Report(EndReport(outcome.end, from, settings.seconds));
    return {std::nullopt, 0, EndingOf(outcome.end), ""};
  }
  return {outcome.user, 0, CallEnding::kLeft, ""};
}

}  // namespace wmbls
