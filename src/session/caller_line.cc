#include "session/caller_line.h"

#include "session/visit_end.h"

namespace wmbls {

void CheckCarrier(CallerLine& line) {
  if (line.remote && line.serial.CarrierLost()) throw CarrierLost{};
}

void WriteLocalLine(CallerLine& line, const std::string& text) {
  ScreenBuffer& screen = line.console.Screen();
  for (char c : text) screen.Put(static_cast<uint8_t>(c));
  screen.NewLine();
  line.localReport.push_back(text);
}

}  // namespace wmbls
