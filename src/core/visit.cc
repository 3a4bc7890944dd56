/*
 * Runs a visit as a chain of routines: an exception drops the routine that threw it, and the
 * handler in force runs next from the same loop, with the stack already unwound. The chain ends
 * when a routine returns normally or throws ProgramEnd.
 */
#include "core/visit.h"

#include <exception>
#include <functional>

#include "core/exit.h"
#include "core/startup.h"

namespace wmbls {
namespace {

void RunHandler(Visit& visit, ErrorHandler handler) {
  switch (handler) {
    case ErrorHandler::kMain:
      MainErrorHandler(visit);
    case ErrorHandler::kStuff:
      StuffErrorHandler(visit);
    case ErrorHandler::kNoName:
      NoNameHandler(visit);
    case ErrorHandler::kFatal:
      FatalErrorHandler(visit);
  }
}

}  // namespace

int RunVisit(Visit& visit) {
  return RunVisit(visit, [&visit] { StartVisit(visit); });
}

int RunVisit(Visit& visit, std::function<void()> entry) {
  // Each failure abandons the routine that failed and continues, at this
  // top level, in the handler that was in force when it struck.
  std::function<void()> next = std::move(entry);
  for (;;) {
    try {
      next();
      return 0;
    } catch (const ProgramEnd&) {
      return 0;
    } catch (const std::exception& error) {
      visit.lastError = error.what();
      // Read after the failure, so an error thrown inside a handler goes to whichever handler is
      // installed by then, which may be the same one again.
      ErrorHandler handler = visit.handlerInForce;
      next = [&visit, handler] { RunHandler(visit, handler); };
    }
  }
}

void InstallHandler(Visit& visit, ErrorHandler handler) { visit.handlerInForce = handler; }

void EndProgram(Visit& visit) {
  // Nothing after the throw runs, so the timer is switched off first.
  visit.timer.off = true;
  throw ProgramEnd{};
}

void WriteLocalLine(Visit& visit, const std::string& line) {
  ScreenBuffer& screen = visit.io.console.Screen();
  // The cast keeps characters above 127 in 128..255 where char is signed.
  for (char c : line) screen.Put(static_cast<uint8_t>(c));
  screen.NewLine();
  visit.localReport.push_back(line);
}

}  // namespace wmbls
