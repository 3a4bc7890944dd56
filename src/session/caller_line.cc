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
  if (line.call != nullptr && line.call->log != nullptr) {
    // Reports come after the call's first line, also those of a visit that
    // ends before the caller's game name is known.
    WriteCallIn(*line.call, line.label);
    CallLine report = CallLineOf(*line.call, line.label, CallLine::Kind::kReport);
    report.text = text;
    line.call->log->Write(report);
  }
}

}  // namespace wmbls
