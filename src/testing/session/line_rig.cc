/*
 * Marks the rig's line open and remote without calling OpenPort, and joins the screen's rows into
 * one text.
 */
#include "testing/session/line_rig.h"

namespace wmbls {

void LineRig::OpenLine() {
  world.serial.open = true;
  visit.line.remote = true;
}

std::string LineRig::ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += Row(row) + "\n";
  return text;
}

}  // namespace wmbls
