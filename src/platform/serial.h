// The serial kit: the eight operations on the caller's line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wmbls {

// The answer a FOSSIL driver gives when it accepts a port.
constexpr int kFossilSignature = 0x1954;

// The settings of the caller's line, as the node's modem file gives them.
struct LineSettings {
  int port = 0;  // 0: the local console, no line
  int irq = 0;   // the interrupt line
  int dataBits = 8;
  int parity = 0;
  int stopBits = 1;
  int32_t speed = 0;  // 0: the line's own
  int flowControl = 0;
  int useFossil = 0;  // 1: through a FOSSIL driver, which answers the open
};

// What opening the line found: in FOSSIL mode the driver's answer
// (kFossilSignature when one accepted the port, 0 when none did), else the
// interrupt line of the settings, as it was.
struct PortFound {
  int irq = 0;
};

class SerialKit {
 public:
  virtual ~SerialKit() = default;
  // Port 0 opens nothing.
  virtual PortFound OpenPort(const LineSettings& settings) = 0;
  virtual void ClosePort() = 0;
  // Sends all of `bytes`, waiting while the line holds them back; bytes for
  // a line found dead are dropped.
  virtual void SendString(std::string_view bytes) = 0;
  // Sends what the line takes now, without waiting: the count sent. A line
  // that takes nothing returns 0 (CarrierLost tells a dead one).
  virtual size_t SendAvailable(std::string_view bytes) {
    SendString(bytes);
    return bytes.size();
  }
  virtual bool CharWaiting() = 0;
  virtual uint8_t ReadChar() = 0;
  // The received bytes waiting, at most `most`, with the line looked at
  // once at most: bounded work however much the caller sends.
  virtual std::string ReadAvailable(size_t most) {
    std::string bytes;
    while (bytes.size() < most && CharWaiting()) bytes.push_back(static_cast<char>(ReadChar()));
    return bytes;
  }
  virtual bool CarrierLost() = 0;
  // Discards what the kit holds and what the line has waiting, in bounded
  // work: bytes that go on arriving are read later, as any others.
  virtual void FlushInput() = 0;
  // Why the last OpenPort found no line to open in the settings (empty
  // when the settings were sound).
  virtual std::string SettingProblem() const { return {}; }
  // Why the last OpenPort could not open the line it named: the device or
  // address and the system's reason (empty when it opened, or for port 0).
  virtual std::string OpenFailure() const { return {}; }
  // A descriptor that becomes readable when a byte arrives, or -1.
  virtual int InputFd() const { return -1; }
  // A descriptor that becomes writable when the line takes bytes again, or
  // -1 when sending never waits.
  virtual int OutputFd() const { return -1; }
};

// The kit over the line the process environment names (see serial_device.h).
std::unique_ptr<SerialKit> MakeSystemSerialKit();

}  // namespace wmbls
