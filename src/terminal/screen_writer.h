// The local screen writer: the node's screen shows what the caller sees,
// through a small ANSI interpreter.
#pragma once

#include <string>
#include <string_view>

namespace wmbls {

class Disk;
struct CallerLine;

// Writes one converted text on the local screen. A sequence is interpreted
// only when it lies whole within the text.
void LocalScreenWrite(CallerLine& line, std::string_view text);

// Moves both cursors; a column outside 1..80 or a row outside 1..24 does
// nothing at all.
void MoveCursor(CallerLine& line, int column, int row);

// Clears the caller's screen and the local text window.
void ClearScreen(CallerLine& line);

// Shows a text or ANSI art file line by line, without the line ends.
void ShowAnsiFile(CallerLine& line, Disk& disk, const std::string& directory,
                  const std::string& fileName);

}  // namespace wmbls
