/*
 * Compares two images of the screen cell by cell, in reading order, and emits bytes for the cells
 * that differ. RenderScreen tracks where the terminal's cursor stands and which colour was sent
 * last, so a run of changed neighbours in one colour costs one move and one colour sequence.
 * ScreenImage::Of takes the snapshot that can be passed as the wanted image now and as the shown
 * one on the next call.
 */
#include "codec/screen_render.h"

#include "codec/cp437.h"
#include "codec/pc_colours.h"

namespace wmbls {
namespace {

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

void AppendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

}  // namespace

ScreenImage ScreenImage::Of(const ScreenBuffer& screen) {
  ScreenImage image;
  for (int row = 1; row <= ScreenBuffer::kRows; ++row)
    for (int column = 1; column <= ScreenBuffer::kColumns; ++column)
      image.At(row, column) = screen.At(row, column);
  image.cursorRow = screen.CursorRow();
  image.cursorColumn = screen.CursorColumn();
  return image;
}

std::string ColourSgr(int foreground, int background) {
  foreground &= 15;
  background &= 7;
  std::string out = "\x1b[0;";
  // Foregrounds 8 to 15 use the bright range from 90: colour 14 on 1 gives 90 + 3 and 40 + 4, so
  // "0;93;44" after the reset.
  AppendNumber(out, (foreground < 8 ? 30 : 90) + SwapColourOrder(foreground));
  out += ';';
  AppendNumber(out, 40 + SwapColourOrder(background));
  out += 'm';
  return out;
}

std::string RenderScreen(const ScreenImage* shown, const ScreenImage& wanted) {
  std::string out;
  int row = 0, column = 0;  // where the terminal's cursor stands; 0: not known
  int foreground = -1, background = -1;
  for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
    for (int c = 1; c <= ScreenBuffer::kColumns; ++c) {
      const Cell& cell = wanted.At(r, c);
      if (shown != nullptr && shown->At(r, c) == cell) continue;
      if (row != r || column != c) AppendMove(out, r, c);
      if (cell.fg != foreground || cell.bg != background) {
        foreground = cell.fg & 15;
        background = cell.bg & 7;
        out += ColourSgr(foreground, background);
      }
      out += Cp437Glyph(cell.ch);
      row = r;
      column = c + 1;
      // Past the last column the terminal waits to wrap: place it anew.
      if (column > ScreenBuffer::kColumns) row = column = 0;
    }
  }
  bool cursorMoved = shown == nullptr || shown->cursorRow != wanted.cursorRow ||
                     shown->cursorColumn != wanted.cursorColumn;
  // Drawing leaves the terminal's cursor behind the last cell drawn, so it must be put back even
  // when the wanted position has not changed.
  if (!out.empty() || cursorMoved) AppendMove(out, wanted.cursorRow, wanted.cursorColumn);
  return out;
}

}  // namespace wmbls
