#include "program/run_visit.h"

#include <exception>
#include <functional>
#include <string>

#include "common/error.h"
#include "program/call_lines.h"
#include "program/exits.h"
#include "program/startup.h"
#include "program/visit.h"
#include "terminal/caller_keys.h"

namespace wmbls {
namespace {

// The handler an error calls for: the fatal one once an error report has
// begun the visit's end, otherwise the report the error names, with the
// likely cause it carries.
std::function<void()> HandlerFor(Visit& visit, const std::exception& error) {
  if (visit.timer.exitUnderway) return [&visit] { FatalErrorHandler(visit); };
  const auto* moduleError = dynamic_cast<const ModuleError*>(&error);
  ErrorReport report = moduleError != nullptr ? moduleError->Report() : ErrorReport::kMain;
  std::string context = moduleError != nullptr ? moduleError->Context() : kUnknownCause;
  switch (report) {
    case ErrorReport::kItemTables:
      return [&visit, context] { StuffErrorHandler(visit, context); };
    case ErrorReport::kNoName:
      return [&visit, context] { NoNameHandler(visit, context); };
    case ErrorReport::kMain:
      break;
  }
  return [&visit, context] { MainErrorHandler(visit, context); };
}

// The reports kept for the end of the visit, which would garble the
// caller's screen mirrored on the local one if shown while it lasts; each
// on a line of its own.
int EndOfVisit(Visit& visit) {
  if (std::string dropped = DroppedInputReport(visit.line); !dropped.empty()) {
    ScreenBuffer& screen = visit.io.console.Screen();
    if (screen.CursorColumn() != 1) screen.NewLine();
    WriteLocalLine(visit.line, dropped);
  }
  return 0;
}

}  // namespace

int RunVisit(Visit& visit) {
  return RunVisit(visit, [&visit] { StartVisit(visit); });
}

int RunVisit(Visit& visit, std::function<void()> entry) {
  // Each failure abandons the routine that failed and continues, at this
  // top level, in the exit or handler it calls for. An error continues in
  // the report it names, or in the fatal one once a report has begun.
  std::function<void()> next = std::move(entry);
  for (;;) {
    try {
      next();
      return EndOfVisit(visit);
    } catch (const ProgramEnd&) {
      return EndOfVisit(visit);
    } catch (const CutShort&) {
      // A lost line or a stop signal, found at a read, a write or a wait
      // for a lock: the visit ends with no error report; what the step
      // left pending is finished at the player's next start.
      NoteCallEnding(visit, LostLineEnding());
      next = [&visit] { ExitVisit(visit); };
    } catch (const IdleTimeOut&) {
      NoteCallEnding(visit, CallEnding::kIdle);
      next = [&visit] { ExitVisit(visit); };
    } catch (const TimeUp&) {
      NoteCallEnding(visit, CallEnding::kTimeUp);
      next = [&visit] { LeaveAsTimeIsUp(visit); };
    } catch (const std::exception& error) {
      visit.lastError = error.what();
      NoteCallEnding(visit, CallEnding::kError, visit.lastError);
      next = HandlerFor(visit, error);
    }
  }
}

}  // namespace wmbls
