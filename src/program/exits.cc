#include "program/exits.h"

#include <string>

#include "common/error.h"
#include "common/text.h"
#include "gamedata/player_file.h"
#include "program/visit.h"
#include "program/host_files.h"
#include "session/timer.h"
#include "terminal/colour_text.h"

namespace wmbls {

void LeaveVisit(Visit& visit) {
  ShowText(visit.line, kCrLf);
  WriteTimeLeft(visit);
  ExitVisit(visit);
}

void LeaveAsTimeIsUp(Visit& visit) {
  ShowText(visit.line, "`%" + kCrLf + kCrLf);
  ShowText(visit.line, "`@Your time is up...." + kCrLf);
  LeaveVisit(visit);
}

void ExitVisit(Visit& visit) {
  MarkCallerOutside(visit.caller);
  SaveCaller(visit.files, visit.caller, visit.label.callerName);
  visit.timer.ticks.off = true;
  if (visit.line.remote) visit.io.serial.ClosePort();
  EndProgram(visit.timer);
}

namespace {

// Below the step in force, what actually failed ("cannot write ...: No
// space left on device"), so the sysop need not guess from the step.
void WriteCause(Visit& visit) {
  if (!visit.lastError.empty()) WriteLocalLine(visit.line, visit.lastError);
}

// The end of the main handler, shared with NoNameHandler: what the error
// was likely about, the error itself, a pause, the common exit. From here
// on a further error is fatal.
[[noreturn]] void ReportContextAndExit(Visit& visit, const std::string& context) {
  visit.timer.exitUnderway = true;
  WriteLocalLine(visit.line, "Possible: " + context);
  WriteCause(visit);
  WaitSeconds(visit.timer, 2);
  ExitVisit(visit);
}

}  // namespace

void MainErrorHandler(Visit& visit, const std::string& context) {
  visit.timer.exitUnderway = true;
  WriteLocalLine(visit.line, "Error Encountered:");
  ReportContextAndExit(visit, context);
}

void NoNameHandler(Visit& visit, const std::string& context) {
  WriteLocalLine(visit.line, "No Name Found");
  ReportContextAndExit(visit, context);
}

void StuffErrorHandler(Visit& visit, const std::string& context) {
  // No record is loaded yet: the program ends without the common exit. A
  // failure of the report itself gets the main one, with the same cause.
  InStep(context, ErrorReport::kMain, [&] {
    visit.io.console.Screen().ClearWindow();
    WriteLocalLine(visit.line, "Error Encountered:");
    WriteLocalLine(visit.line, "Possible: " + context);
    WriteCause(visit);
    WaitSeconds(visit.timer, 2);
    if (visit.line.remote) visit.io.serial.ClosePort();
  });
  EndProgram(visit.timer);
}

void FatalErrorHandler(Visit& visit) {
  WriteLocalLine(visit.line, "Sysop: Fatal Error encountered!");
  WriteCause(visit);
  WaitSeconds(visit.timer, 3);
  if (visit.line.remote) visit.io.serial.ClosePort();
  EndProgram(visit.timer);
}

}  // namespace wmbls
