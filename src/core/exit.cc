#include "core/exit.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "core/host_files.h"
#include "core/timer.h"
#include "core/visit.h"
#include "gamedata/player_file.h"
#include "platform/signals.h"
#include "terminal/colour_text.h"

namespace wmbls {

void LeaveVisit(Visit& visit) {
  ShowText(visit, kCrLf);
  WriteTimeLeft(visit);
  ExitVisit(visit);
}

void ExitVisit(Visit& visit) {
  MarkCallerOutside(visit);
  SaveCaller(visit);
  visit.timer.off = true;
  if (visit.remoteCaller == 1) visit.io.serial.ClosePort();
  EndProgram(visit);
}

void WaitSeconds(Visit& visit, double seconds) {
  double start = visit.io.clock.SecondsSinceMidnight();
  for (;;) {
    SafePoint(visit);
    double elapsed = std::fabs(visit.io.clock.SecondsSinceMidnight() - start);
    // Once a stop is requested the waiter no longer sleeps: the pause ends.
    if (elapsed >= seconds || StopRequested()) return;
    double deadline = visit.io.clock.Monotonic() + (seconds - elapsed);
    // Keys typed meanwhile stay waiting; they must not wake this sleep.
    visit.io.waiter.WaitUntil(std::min(deadline, NextTimerDeadline(visit)), false);
  }
}

namespace {

// Below the step in force, what actually failed ("cannot write ...: No
// space left on device"), so the sysop need not guess from the step.
void WriteCause(Visit& visit) {
  if (!visit.lastError.empty()) WriteLocalLine(visit, visit.lastError);
}

// Point C of the main handler, shared with NoNameHandler.
[[noreturn]] void ReportContextAndExit(Visit& visit) {
  InstallHandler(visit, ErrorHandler::kFatal);
  WriteLocalLine(visit, "Possible: " + visit.errorContext);
  WriteCause(visit);
  WaitSeconds(visit, 2);
  ExitVisit(visit);
}

}  // namespace

void MainErrorHandler(Visit& visit) {
  InstallHandler(visit, ErrorHandler::kFatal);
  WriteLocalLine(visit, "Error Encountered:");
  ReportContextAndExit(visit);
}

void NoNameHandler(Visit& visit) {
  WriteLocalLine(visit, "No Name Found");
  ReportContextAndExit(visit);
}

void StuffErrorHandler(Visit& visit) {
  InstallHandler(visit, ErrorHandler::kMain);
  visit.io.console.Screen().ClearWindow();
  WriteLocalLine(visit, "Error Encountered:");
  WriteLocalLine(visit, "Possible: " + visit.errorContext);
  WriteCause(visit);
  WaitSeconds(visit, 2);
  if (visit.remoteCaller == 1) visit.io.serial.ClosePort();
  EndProgram(visit);
}

void FatalErrorHandler(Visit& visit) {
  WriteLocalLine(visit, "Sysop: Fatal Error encountered!");
  WriteCause(visit);
  WaitSeconds(visit, 3);
  if (visit.remoteCaller == 1) visit.io.serial.ClosePort();
  EndProgram(visit);
}

}  // namespace wmbls
