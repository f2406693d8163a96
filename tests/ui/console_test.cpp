/*
 * Checks how Console writes text inside a window and combines colour attributes. WhereX and WhereY
 * count from the window's corner, while RowText takes a screen row and a range of screen columns.
 */
#include "ui/console.h"

#include "gtest/gtest.h"
#include "ui/virtual_terminal.h"

namespace velmorandet {
namespace {

TEST(ConsoleTest, OutputWrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  Console console;
  console.SetWindow(3, 2, 6, 3);  // 4 x 2
  // Row 2 first gets abcd and row 3 efgh; the wrap after h then moves efgh up and blanks row 3.
  console.Put("abcdefgh");        // fills both rows, the last cell wraps and scrolls
  EXPECT_EQ(RowText(console, 2, 3, 6), "efgh");
  EXPECT_EQ(RowText(console, 3, 3, 6), "    ");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 2);
}

TEST(ConsoleTest, LineFeedKeepsTheColumnAndCarriageReturnGoesToColumnOne) {
  Console console;
  console.SetWindow(1, 1, 10, 5);
  console.Put("ab\ncd\r\ne");
  EXPECT_EQ(RowText(console, 1, 1, 4), "ab  ");
  EXPECT_EQ(RowText(console, 2, 1, 4), "  cd");
  EXPECT_EQ(RowText(console, 3, 1, 4), "e   ");
}

TEST(ConsoleTest, SetCellNeverScrolls) {
  Console console;
  console.SetWindow(1, 1, 4, 2);
  console.SetCell(4, 2, {'X', 0x1E});
  EXPECT_EQ(RowText(console, 2, 1, 4), "   X");
  EXPECT_EQ(RowText(console, 1, 1, 4), "    ");
}

TEST(ConsoleTest, BackgroundKeepsForegroundAndBlink) {
  Console console;
  console.SetAttr(0x8C);
  console.SetBackground(9);  // only 0..7 count
  EXPECT_EQ(console.Attr(), 0x9C);
  // Unlike SetBackground, this drops blink: 0x9C becomes 0x13, and HighVideo then adds the
  // intensity bit 0x08.
  console.SetForeground(3);
  EXPECT_EQ(console.Attr(), 0x13);
  console.HighVideo();
  EXPECT_EQ(console.Attr(), 0x1B);
}

}  // namespace
}  // namespace velmorandet
