// Caller input: single keys with the sysop chat, and lines.
#pragma once

#include <optional>
#include <string>

namespace wmbls {

struct Session;

// One key as text (two characters for a local key without a character, or
// "?" when the sysop ends a chat); printable keys are echoed.
std::string WaitKey(Session& visit);
// The same, with nothing in place of the "?" when the sysop ends a chat.
std::optional<std::string> WaitKeyOrChatEnd(Session& visit);

// A line of at most maxLength characters typed in an input field.
std::string InputLine(Session& visit, int maxLength);

}  // namespace wmbls
