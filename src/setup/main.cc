// The installer: adds the module to the host game or removes it, on the
// sysop's console.
#include <cstdio>

#include "platform/current_directory.h"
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
  RunSetup(platform);
  console->Restore();
  return 0;
}
