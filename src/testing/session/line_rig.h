// A caller's line on the platform's fakes, with no disk: the parts of a
// visit that its line needs (the timer, the label and the CallerLine), for
// tests of what the session and the terminal do on the line. The parts are
// `visit`, named as a whole visit names them, so that a step is handed
// rig.visit.line as the program hands it visit.line.
#pragma once

#include <string>

#include "session/caller_line.h"
#include "session/visit_label.h"
#include "session/visit_timer.h"
#include "testing/platform/fake_platform.h"

namespace wmbls {

struct LineParts {
  explicit LineParts(FakeWorld& world) : LineParts(world.clock, world) {}
  // On a clock of the test's own.
  LineParts(Clock& clock, FakeWorld& world)
      : timer(clock, world), line(world.serial, world.console, timer, label) {}

  VisitTimer timer;
  VisitLabel label;
  CallerLine line;
};

class LineRig {
 public:
  LineRig() = default;
  LineRig(const LineRig&) = delete;
  LineRig& operator=(const LineRig&) = delete;

  FakeWorld world;
  LineParts visit{world};

  // The caller's line open, as after the start-up.
  void OpenLine();
  // Bytes the caller received, and the local screen's rows.
  const std::string& Sent() const { return world.serial.sent; }
  std::string Row(int row) { return world.console.Screen().RowText(row); }
  // The local screen rows 1..25 joined with line breaks.
  std::string ScreenText();
};

// A remote caller on an open line, as after the start-up.
struct RemoteLine {
  RemoteLine() { run.OpenLine(); }
  LineRig run;
  FakeWorld& world = run.world;
  LineParts& visit = run.visit;
};

}  // namespace wmbls
