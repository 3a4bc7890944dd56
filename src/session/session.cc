#include "session/session.h"

namespace wmbls {

void EndProgram(VisitTimer& timer) {
  timer.off = true;
  throw ProgramEnd{};
}

void CheckCarrier(CallerLine& line) {
  if (line.remote && line.serial.CarrierLost()) throw CarrierLost{};
}

std::string ModuleFilePath(const Session& visit, const std::string& fileName) {
  return visit.paths.ModuleFile(fileName);
}

void WriteLocalLine(CallerLine& line, const std::string& text) {
  ScreenBuffer& screen = line.console.Screen();
  for (char c : text) screen.Put(static_cast<uint8_t>(c));
  screen.NewLine();
  line.localReport.push_back(text);
}

}  // namespace wmbls
