/*
 * Sets a visit's error handler and resolves its module file paths.
 */
#include "session/session.h"

namespace wmbls {

void InstallHandler(Session& visit, ErrorHandler handler) {
  visit.handlerInForce = handler;
  // While this is true SafePoint ignores stop signals; installing a non-fatal handler clears it.
  visit.timer.exitUnderway = handler == ErrorHandler::kFatal;
}

std::string ModuleFilePath(const Session& visit, const std::string& fileName) {
  return visit.paths.ModuleFile(fileName);
}

}  // namespace wmbls
