// The local screen writer: the node's screen shows what the caller sees,
// through a small ANSI interpreter.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

struct Session;

// Writes one converted text on the local screen. A sequence is interpreted
// only when it lies whole within the text.
void LocalScreenWrite(Session& visit, std::string_view text);

// Moves both cursors; a column outside 1..80 or a row outside 1..24 does
// nothing at all.
void MoveCursor(Session& visit, int column, int row);

// Clears the caller's screen and the local text window.
void ClearScreen(Session& visit);

// Shows a text or ANSI art file line by line, without the line ends.
void ShowAnsiFile(Session& visit, const std::string& directory, const std::string& fileName);

}  // namespace wmbls
