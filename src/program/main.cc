// The in-game module: one caller's visit to the shop, started by the host
// game as  wmbls N<node> #<module directory>  in the host game's directory.
#include <memory>
#include <string>

#include "codec/cp437.h"
#include "common/random.h"
#include "platform/call_log.h"
#include "platform/lock_wait.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/serial_device.h"
#include "program/call_lines.h"
#include "program/run_visit.h"
#include "program/visit.h"
#include "watch/mirrored_console.h"

#ifndef WMBLS_VERSION
#define WMBLS_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "usage: wmbls N<node> #<module directory>\n"
    "       wmbls --help | --version\n"
    "The host game runs it in its own directory for one caller's visit; see wmbls(6).";

}  // namespace

int main(int argc, char** argv) {
  using namespace wmbls;
  // Tails no host game passes; every other tail is the host's, as it is.
  if (argc == 2 && std::string(argv[1]) == "--help") {
    WriteOutputLine(kUsage);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    WriteOutputLine("wmbls " WMBLS_VERSION);
    return 0;
  }
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }

  std::unique_ptr<Clock> clock = MakeSystemClock();
  // The node's screen also goes to the sysop's monitors (wmbls-monitor).
  std::unique_ptr<Console> console = MakeMirroredConsole(MakeLocalConsole());
  std::unique_ptr<SerialKit> serial = MakeSystemSerialKit();
  std::unique_ptr<Waiter> waiter = MakeSystemWaiter(*clock, *console, *serial);
  // A lock held by another process is waited for a bounded time, and not
  // at all once the caller hangs up or a stop signal comes.
  std::unique_ptr<LockWait> lockWait = MakePlatformLockWait(*clock, *waiter, *serial);
  std::unique_ptr<Disk> disk = MakeSystemDisk(CurrentDirectory(), *lockWait);
  std::unique_ptr<RandomSource> random = MakeRandomSource();
  Platform platform{*clock, *disk, *console, *serial, *waiter};
  InstallStopSignals();

  Visit visit(platform, *random);
  visit.commandTail = tail;
  // Run by the launcher, the visit is a call of its call log, whose lines
  // take the place of the reports below.
  std::unique_ptr<CallLog> callLog = CallLogOfEnvironment();
  if (callLog)
    StartCall(visit, *callLog, CurrentDirectory(), SystemEnv(kCallPeerVariable).value_or(""),
              LocalLogTime());
  int status = RunVisit(visit);

  console->Refresh();
  console->Restore();
  if (callLog) {
    for (const std::string& line : console->TakeReports()) LogReport(visit, line);
    EndCall(visit);
    return status;
  }
  // The lines shown on the local screen only, for a sysop without a screen.
  // Shown as glyphs, so nothing in them acts as a control sequence; never
  // on the caller's line.
  if (!StandardErrorIsTheLine()) {
    for (const std::string& line : visit.line.localReport) WriteErrorLine(Cp437ToUtf8(line));
    for (const std::string& line : console->TakeReports()) WriteErrorLine(Cp437ToUtf8(line));
  }
  return status;
}
