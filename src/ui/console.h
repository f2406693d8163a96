// The console: an 80 x 25 grid of cells (a code page 437 character byte and an attribute byte:
// bits 0-3 foreground, 4-6 background, 7 blink) with a current text window, a cursor relative to
// it and a current attribute. Every screen operation of the system works on this grid; a
// Terminal shows it. Coordinates are 1-based, column first; the text window is given in screen
// coordinates, the cursor in window coordinates ((1,1) is the window's top-left cell).
//
// Output (Put, Printf) writes at the cursor with the current attribute and advances it; writing
// the window's last column moves the cursor to column 1 of the next row, and moving past the
// window's bottom row scrolls the window up by one row. "\n" moves one row down keeping the
// column, "\r" moves to column 1; every other byte is shown as its glyph. SetCell and the
// rectangle operations write cells directly and never scroll.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmorandet {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// The console's text state: window (screen coordinates), attribute, cursor (window-relative).
struct TextState {
  std::uint8_t left = 1, top = 1, right = kScreenWidth, bottom = kScreenHeight;
  std::uint8_t attr = 7;
  std::uint8_t cursor_x = 1, cursor_y = 1;
  bool operator==(const TextState&) const = default;
};

class Console {
 public:
  Console();

  int Width() const { return kScreenWidth; }
  int Height() const { return kScreenHeight; }

  // Text window. SetWindow clamps to the screen and puts the cursor at (1,1).
  void SetWindow(int left, int top, int right, int bottom);
  int WindowLeft() const { return state_.left; }
  int WindowTop() const { return state_.top; }
  int WindowRight() const { return state_.right; }
  int WindowBottom() const { return state_.bottom; }
  int WindowWidth() const { return state_.right - state_.left + 1; }
  int WindowHeight() const { return state_.bottom - state_.top + 1; }

  TextState State() const { return state_; }
  void RestoreState(const TextState& state) { state_ = state; }

  // Cursor, window-relative. GotoXY ignores positions outside the window.
  void GotoXY(int x, int y);
  int WhereX() const { return state_.cursor_x; }
  int WhereY() const { return state_.cursor_y; }

  // Attributes. SetForeground keeps the background (a colour may carry 128 for blink);
  // SetBackground keeps the foreground and blink and uses the values 0 to 7; HighVideo sets bit 3.
  void SetAttr(std::uint8_t attr) { state_.attr = attr; }
  std::uint8_t Attr() const { return state_.attr; }
  void SetForeground(int colour);
  void SetBackground(int colour);
  void HighVideo();

  // Output at the cursor, as described above.
  void Put(std::string_view text);
  void PutChar(std::uint8_t ch);
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Clearing with blanks in the current attribute.
  void ClearWindow();  // also puts the cursor at (1,1)
  void ClearToEndOfLine();  // from the cursor to the window's right edge; cursor stays

  // Direct cell access in screen coordinates; out-of-screen positions are ignored (read: blank).
  Cell At(int x, int y) const;
  void SetCell(int x, int y, Cell cell);
  // Rectangles (screen coordinates, inclusive), row by row. Parts outside the screen are skipped.
  std::vector<Cell> ReadRect(int left, int top, int right, int bottom) const;
  void WriteRect(int left, int top, int right, int bottom, const Cell* cells);
  void CopyRect(int left, int top, int right, int bottom, int dest_left, int dest_top);

  // Counts every change of the grid, so that a terminal can tell whether to redraw.
  std::uint64_t Generation() const { return generation_; }

 private:
  void NewLine();
  void ScrollWindowUp();
  Cell& CellAt(int x, int y) { return cells_[(y - 1) * kScreenWidth + (x - 1)]; }

  std::vector<Cell> cells_;
  TextState state_;
  std::uint64_t generation_ = 0;
};

}  // namespace velmorandet
