// The local screen writer: the node's screen shows what the caller sees,
// through a small ANSI interpreter.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

struct Visit;

// Writes one converted text on the local screen. A sequence is interpreted
// only when it lies whole within the text.
void LocalScreenWrite(Visit& visit, std::string_view text);

// Moves both cursors; a column outside 1..80 or a row outside 1..24 does
// nothing at all.
void MoveCursor(Visit& visit, int column, int row);

// Clears the caller's screen and the local text window.
void ClearScreen(Visit& visit);

// Shows a text or ANSI art file line by line, without the line ends.
void ShowAnsiFile(Visit& visit, const std::string& fileName);

}  // namespace wmbls
