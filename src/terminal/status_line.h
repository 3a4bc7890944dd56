// The sysop's status line on row 25 of the local screen: its pieces, their
// columns and colours are kept here alone.
#pragma once

#include <string>

namespace wmbls {

struct CallerLine;

// Clears both screens and draws the status line; from then on each timer
// tick has it show the time left.
void DrawStatusLine(CallerLine& line);

// The time left in its place on the status line, the cursor and the local
// colour put back afterwards.
void ShowTimeLeft(CallerLine& line);

// minutes ":" seconds (two digits), filled to 9 characters.
std::string StatusTimeText(int minutes, int seconds);

}  // namespace wmbls
