#include "codec/screen.h"

#include <algorithm>

namespace wmbls {

ScreenBuffer::ScreenBuffer() { ClearAll(); }

const Cell& ScreenBuffer::At(int row, int column) const {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  return cells_[(row - 1) * kColumns + (column - 1)];
}

Cell& ScreenBuffer::At(int row, int column) {
  ++version_;
  return const_cast<Cell&>(static_cast<const ScreenBuffer*>(this)->At(row, column));
}

void ScreenBuffer::SetCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorColumn_ = std::clamp(column, 1, kColumns);
  ++version_;
}

void ScreenBuffer::SetColour(int foreground, int background) {
  SetForeground(foreground);
  SetBackground(background);
}

void ScreenBuffer::SetForeground(int foreground) { fg_ = static_cast<uint8_t>(foreground & 15); }
void ScreenBuffer::SetBackground(int background) { bg_ = static_cast<uint8_t>(background & 7); }

void ScreenBuffer::Put(uint8_t ch) {
  Cell& cell = At(cursorRow_, cursorColumn_);
  cell.ch = ch;
  cell.fg = fg_;
  cell.bg = bg_;
  if (++cursorColumn_ > kColumns) NewLine();
}

void ScreenBuffer::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ >= kWindowRows) {
    // The status row never scrolls; a cursor standing there stays there.
    if (cursorRow_ == kWindowRows) ScrollWindow();
  } else {
    ++cursorRow_;
  }
  ++version_;
}

void ScreenBuffer::ScrollWindow() {
  std::copy(cells_.begin() + kColumns, cells_.begin() + kColumns * kWindowRows, cells_.begin());
  for (int column = 1; column <= kColumns; ++column) {
    Cell& cell = cells_[(kWindowRows - 1) * kColumns + (column - 1)];
    cell = Cell{' ', fg_, bg_};
  }
  ++version_;
}

void ScreenBuffer::ClearWindow() {
  for (int i = 0; i < kColumns * kWindowRows; ++i) cells_[i] = Cell{' ', fg_, bg_};
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
}

void ScreenBuffer::WriteAt(int row, int column, std::string_view text, int foreground,
                           int background) {
  if (row < 1 || row > kRows) return;
  for (unsigned char ch : text) {
    if (column < 1 || column > kColumns) break;
    cells_[(row - 1) * kColumns + (column - 1)] =
        Cell{ch, static_cast<uint8_t>(foreground & 15), static_cast<uint8_t>(background & 7)};
    ++column;
  }
  ++version_;
}

void ScreenBuffer::ClearAll() {
  cells_.fill(Cell{});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  fg_ = 7;
  bg_ = 0;
  ++version_;
}

std::string ScreenBuffer::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(At(row, column).ch);
  return text;
}

}  // namespace wmbls
