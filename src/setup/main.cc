// The installer: adds the module to the host game or removes it, on the
// sysop's console.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/process.h"
#include "setup/installer.h"

int main() {
  using namespace wmbls;
  std::unique_ptr<Console> console = MakeTerminalConsole();
  if (console == nullptr) {
    std::fputs("setup: needs a terminal (run it on the sysop's console)\n", stderr);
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
  if (!errorLine.empty()) std::fprintf(stderr, "%s\n", errorLine.c_str());
  return 0;
}
