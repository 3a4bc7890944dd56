// Which Linux device stands for the port number of the modem file.
//
// The module names its port as DOS does: 1 to 4 for COM1 to COM4, or the
// UART's base address in decimal. On Linux the line is a terminal device.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/line_setting.h"
#include "platform/serial.h"

namespace wmbls {

// One serial device seen in /sys/class/tty: its name ("ttyS0") and the text
// of its "port" file ("0x3F8").
struct TtyPortEntry {
  std::string name;
  std::string portText;
};

// Every /dev/ttyS* device with the I/O address it reports.
using TtyPortScan = std::function<std::vector<TtyPortEntry>()>;

// The line setting for a port number (a device path, or one of the forms
// of line_setting.h), or empty when no device stands for it:
// - 0: no port;
// - 1 to 4: COM1 to COM4, which are $WMBLS_COM1 to $WMBLS_COM4 when set and
//   not empty, else /dev/ttyS0 to /dev/ttyS3;
// - any other value, a UART base address in decimal (taken as 16 bits):
//   3F8h, 2F8h, 3E8h and 2E8h are COM1 to COM4 as above; another address is
//   the /dev/ttyS* device whose port file shows it (the first by name).
std::string ChooseSerialDevice(int port, const EnvLookup& env, const TtyPortScan& scan);

// The process environment and the machine's /sys/class/tty.
std::optional<std::string> SystemEnv(const std::string& name);
std::vector<TtyPortEntry> SystemTtyPorts();

// The variable that names the line of a port: WMBLS_COM1 to WMBLS_COM4 for
// COM1 to COM4 and their base addresses, else a description of the port.
std::string LineVariableFor(int port);

// A serial kit that opens the line `locate` names for a port number (empty:
// none; see line_setting.h for the forms), coded as `env`'s WMBLS_TELNET
// and WMBLS_CHARSET say. MakeSystemSerialKit() uses ChooseSerialDevice with
// the process environment and /sys.
std::unique_ptr<SerialKit> MakeTtySerialKit(std::function<std::string(int port)> locate,
                                            EnvLookup env = nullptr);

}  // namespace wmbls
