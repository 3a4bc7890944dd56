/*
 * Checks how ScreenBuffer treats its edges: where writes are cut off, how the cursor is clamped,
 * and that scrolling and clearing stop short of row 25.
 */
#include "codec/screen.h"

#include <gtest/gtest.h>

namespace wmbls {
namespace {

TEST(ScreenBuffer, WritesAtAPositionStopAtTheEdgeOfTheScreen) {
  ScreenBuffer screen;
  // From column 75 there is room for six characters, so "6789" is dropped and not wrapped.
  screen.WriteAt(25, 75, "0123456789", 1, 2);
  EXPECT_EQ(screen.RowText(25), std::string(74, ' ') + "012345");
  EXPECT_EQ(screen.At(25, 80).fg, 1);
  EXPECT_EQ(screen.At(25, 80).bg, 2);
  // Unlike SetCursor, WriteAt does not clamp: text that starts outside the screen is dropped
  // whole, even from column 0, where its second character would fall on column 1.
  for (int row : {0, 26, -3}) screen.WriteAt(row, 1, "xx", 1, 2);
  screen.WriteAt(3, 81, "xx", 1, 2);
  screen.WriteAt(3, 0, "xx", 1, 2);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' ')) << row;
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Row and column are clamped independently: -5,40 becomes 1,40 and keeps its column.
TEST(ScreenBuffer, TheCursorStaysOnTheScreen) {
  ScreenBuffer screen;
  struct Case {
    int row, column, wantRow, wantColumn;
  } cases[] = {{0, 0, 1, 1}, {99, 99, 25, 80}, {-5, 40, 1, 40}, {12, 81, 12, 80}};
  for (const Case& c : cases) {
    screen.SetCursor(c.row, c.column);
    EXPECT_EQ(screen.CursorRow(), c.wantRow) << c.row << "," << c.column;
    EXPECT_EQ(screen.CursorColumn(), c.wantColumn) << c.row << "," << c.column;
  }
}

TEST(ScreenBuffer, OnlyTheTextWindowScrolls) {
  ScreenBuffer screen;
  screen.WriteAt(1, 1, "first", 7, 0);
  screen.WriteAt(2, 1, "second", 7, 0);
  screen.WriteAt(25, 1, "status", 10, 2);
  screen.SetColour(14, 1);
  // The 'z' is stored at 24,80 first; the advance then scrolls the window, which carries it up to
  // row 23 and leaves the cursor on the fresh row 24.
  screen.SetCursor(24, 80);
  screen.Put('z');  // the last cell of the window: wraps and scrolls
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "second");
  EXPECT_EQ(screen.At(23, 80).ch, 'z');
  EXPECT_EQ(screen.At(23, 80).fg, 14);
  // The new row is blank in the current colours.
  EXPECT_EQ(screen.At(24, 1), (Cell{' ', 14, 1}));
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "status");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenBuffer, ClearingTheWindowKeepsTheStatusRow) {
  ScreenBuffer screen;
  screen.WriteAt(25, 1, "status", 10, 2);
  screen.SetCursor(10, 10);
  screen.Put('x');
  screen.SetColour(7, 4);
  screen.ClearWindow();
  // The old 'x' is gone, and the blank takes the colours set just before clearing, not the
  // defaults.
  EXPECT_EQ(screen.At(10, 10), (Cell{' ', 7, 4}));
  EXPECT_EQ(screen.RowText(25).substr(0, 6), "status");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace wmbls
