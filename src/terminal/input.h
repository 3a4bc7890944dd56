// Caller input: single keys with the sysop chat, and lines.
#pragma once

#include <string>

namespace wmbls {

struct Visit;

// One key as text (two characters for a local key without a character, or
// "?" when the sysop ends a chat); printable keys are echoed.
std::string WaitKey(Visit& visit);

// A line of at most maxLength characters typed in an input field.
std::string InputLine(Visit& visit, int maxLength);

}  // namespace wmbls
