#include "session/session.h"

namespace wmbls {

void EndProgram(Session& visit) {
  visit.timer.off = true;
  throw ProgramEnd{};
}

void CheckCarrier(Session& visit) {
  if (visit.remoteCaller == 1 && visit.io.serial.CarrierLost()) throw CarrierLost{};
}

std::string ModuleFilePath(const Session& visit, const std::string& fileName) {
  return (visit.moduleDirectoryAsGiven.empty() ? visit.moduleDirectory
                                               : visit.moduleDirectoryAsGiven) +
         fileName;
}

void WriteLocalLine(Session& visit, const std::string& line) {
  ScreenBuffer& screen = visit.io.console.Screen();
  for (char c : line) screen.Put(static_cast<uint8_t>(c));
  screen.NewLine();
  visit.localReport.push_back(line);
}

}  // namespace wmbls
