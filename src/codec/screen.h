// The 80x25 PC text screen as a grid of cells: character and colour per
// cell, a cursor, and the text window of rows 1 to 24 that scrolls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace wmbls {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;  // 0..15
  uint8_t bg = 0;  // 0..7
  bool operator==(const Cell&) const = default;
};

class ScreenBuffer {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kWindowRows = 24;  // rows 1..24 scroll; row 25 stands

  ScreenBuffer();

  // 1-based positions; out-of-range positions are clamped to the screen.
  const Cell& At(int row, int column) const;
  Cell& At(int row, int column);

  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  // Places the cursor, clamped to the screen.
  void SetCursor(int row, int column);
  uint8_t Foreground() const { return fg_; }
  uint8_t Background() const { return bg_; }
  void SetColour(int foreground, int background);
  void SetForeground(int foreground);
  void SetBackground(int background);

  // Writes one character at the cursor in the current colours and advances;
  // past column 80 the cursor goes to column 1 of the next row.
  void Put(uint8_t ch);
  // Column 1 of the next row (carriage return on the PC screen).
  void NewLine();
  // Rows 1 to 24 blank in the current colours, cursor to row 1, column 1.
  void ClearWindow();
  // Writes text at a position in a colour without moving the cursor and
  // without wrapping or scrolling (used for the status line).
  void WriteAt(int row, int column, std::string_view text, int foreground, int background);
  // Whole screen blank in light grey on black, cursor home.
  void ClearAll();

  // The characters of one row, for tests and reports.
  std::string RowText(int row) const;
  // Counts every change, so a renderer can tell when to redraw.
  uint64_t Version() const { return version_; }

 private:
  void ScrollWindow();
  std::array<Cell, kColumns * kRows> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  uint8_t fg_ = 7;
  uint8_t bg_ = 0;
  uint64_t version_ = 0;
};

}  // namespace wmbls
