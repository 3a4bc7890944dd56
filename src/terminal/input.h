// Caller input: single keys with the sysop chat, and lines.
#pragma once

#include <optional>
#include <string>

namespace wmbls {

struct CallerLine;

// One key as text (two characters for a local key without a character, or
// "?" when the sysop ends a chat); printable keys are echoed.
std::string WaitKey(CallerLine& line);
// The same, with nothing in place of the "?" when the sysop ends a chat.
std::optional<std::string> WaitKeyOrChatEnd(CallerLine& line);

// A line of at most maxLength characters typed in an input field.
std::string InputLine(CallerLine& line, int maxLength);

}  // namespace wmbls
