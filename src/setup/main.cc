// The installer: adds the module to the host game or removes it, on the
// sysop's console, or from a script with the command's arguments.
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/process.h"
#include "setup/installer.h"
#include "setup/setup_command.h"

#ifndef WMBLS_VERSION
#define WMBLS_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  using namespace wmbls;
  if (argc > 1) {
    std::unique_ptr<Disk> disk = MakeSystemDisk(CurrentDirectory());
    return RunSetupCommand(*disk, std::vector<std::string>(argv + 1, argv + argc), WMBLS_VERSION,
                           CommandOutput{WriteOutputLine, WriteErrorLine});
  }
  std::unique_ptr<Console> console = MakeTerminalConsole();
  if (console == nullptr) {
    WriteErrorLine("setup: needs a terminal (run it on the sysop's console)");
    return 0;
  }
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<Disk> disk = MakeSystemDisk(CurrentDirectory());
  std::unique_ptr<SerialKit> serial = MakeSystemSerialKit();
  std::unique_ptr<Waiter> waiter = MakeSystemWaiter(*clock, *console, *serial);
  Platform platform{*clock, *disk, *console, *serial, *waiter};
  std::string errorLine = RunSetup(platform);
  console->Restore();
  // Again on the terminal as it was found, so the sysop still sees it.
  if (!errorLine.empty()) WriteErrorLine(errorLine);
  return 0;
}
