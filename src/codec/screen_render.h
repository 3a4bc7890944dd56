// Turns the PC screen's cells into the bytes that draw them on a terminal.
//
// Kept apart from the terminal itself, as tmux does: a pure function from
// what the terminal shows and what it should show to the bytes in between.
#pragma once

#include <array>
#include <string>

#include "codec/screen.h"

namespace wmbls {

// What one 80x25 screen shows: every cell and the cursor.
struct ScreenImage {
  std::array<Cell, ScreenBuffer::kColumns * ScreenBuffer::kRows> cells{};
  int cursorRow = 1;
  int cursorColumn = 1;

  static ScreenImage Of(const ScreenBuffer& screen);
  const Cell& At(int row, int column) const {
    return cells[(row - 1) * ScreenBuffer::kColumns + (column - 1)];
  }
  Cell& At(int row, int column) { return cells[(row - 1) * ScreenBuffer::kColumns + (column - 1)]; }
};

// The SGR sequence for a PC foreground (0..15) and background (0..7).
std::string ColourSgr(int foreground, int background);

// The bytes that turn the terminal's top-left 80x25 from `shown` into
// `wanted`: the cells that differ, each in its colour as its code page 437
// glyph in UTF-8 (no byte of a cell ever reaches the terminal as a control
// character), then the cursor at its place. `shown` null: the terminal's
// content is unknown, so every cell is drawn. Nothing when nothing changed.
std::string RenderScreen(const ScreenImage* shown, const ScreenImage& wanted);

}  // namespace wmbls
