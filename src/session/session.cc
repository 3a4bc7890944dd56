#include "session/session.h"

namespace wmbls {

void InstallHandler(Session& visit, ErrorHandler handler) { visit.handlerInForce = handler; }

void EndProgram(Session& visit) {
  visit.timer.off = true;
  throw ProgramEnd{};
}

void CheckCarrier(Session& visit) {
  if (visit.line.remote && visit.io.serial.CarrierLost()) throw CarrierLost{};
}

std::string ModuleFilePath(const Session& visit, const std::string& fileName) {
  return visit.paths.ModuleFile(fileName);
}

void WriteLocalLine(Session& visit, const std::string& line) {
  ScreenBuffer& screen = visit.io.console.Screen();
  for (char c : line) screen.Put(static_cast<uint8_t>(c));
  screen.NewLine();
  visit.line.localReport.push_back(line);
}

}  // namespace wmbls
