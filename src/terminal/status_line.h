// The sysop's status line on row 25 of the local screen.
#pragma once

namespace wmbls {

struct Session;

// Clears both screens and draws the status line.
void DrawStatusLine(Session& visit);

}  // namespace wmbls
