// Placeholder kit: port 0 (a local visit) behaves as the callers expect;
// a real port cannot be opened yet, which reads as "no FOSSIL driver".
#include "platform/serial.h"

namespace wmbls {
namespace {

class LocalOnlyKit : public SerialKit {
 public:
  void OpenPort(int port, int& irq, int, int, int, int32_t, int, int useFossil) override {
    if (port != 0 && useFossil != 0) irq = 0;
  }
  void ClosePort() override {}
  void SendString(std::string_view) override {}
  bool CharWaiting() override { return false; }
  uint8_t ReadChar() override { return 0; }
  bool CarrierLost() override { return false; }
  void FlushInput() override {}
  void SetCarrierWatch(int) override {}
};

}  // namespace

std::unique_ptr<SerialKit> MakeSystemSerialKit() { return std::make_unique<LocalOnlyKit>(); }

}  // namespace wmbls
