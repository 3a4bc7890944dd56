// The installer: adds the module to the host game or removes it, on the
// sysop's console.
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/process.h"
#include "setup/installer.h"

int main() {
  using namespace wmbls;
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
