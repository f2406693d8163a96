/*
 * Keeps a screen of character cells in memory, with one state of window, cursor and attribute for
 * text output. Put and Printf pass their characters to PutChar, which handles line ends, wrapping
 * and scrolling inside the window. The cursor counts from 1 within the window, while the cell and
 * rectangle functions use screen coordinates and ignore the window. Changing cells raises
 * generation_; merely moving the cursor does not.
 */
#include "ui/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace velmorandet {
namespace {

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

Console::Console() : cells_(kScreenWidth * kScreenHeight) {}

void Console::SetWindow(int left, int top, int right, int bottom) {
  left = Clamp(left, 1, kScreenWidth);
  // Uses the clamped left as its lower bound, so a window is at least one cell wide: left 10 and
  // right 5 give the single column 10.
  right = Clamp(right, left, kScreenWidth);
  top = Clamp(top, 1, kScreenHeight);
  bottom = Clamp(bottom, top, kScreenHeight);
  state_.left = static_cast<std::uint8_t>(left);
  state_.top = static_cast<std::uint8_t>(top);
  state_.right = static_cast<std::uint8_t>(right);
  state_.bottom = static_cast<std::uint8_t>(bottom);
  state_.cursor_x = 1;
  state_.cursor_y = 1;
}

void Console::GotoXY(int x, int y) {
  // A position outside the window leaves the cursor where it was instead of moving it to the edge.
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight()) return;
  state_.cursor_x = static_cast<std::uint8_t>(x);
  state_.cursor_y = static_cast<std::uint8_t>(y);
}

void Console::SetForeground(int colour) {
  // Bits 4 to 6 hold the background and stay; the rest comes from colour. Attribute 0x1F with
  // colour 12 becomes 0x1C.
  state_.attr = static_cast<std::uint8_t>((state_.attr & 0x70) | (colour & 0x8F));
}

void Console::SetBackground(int colour) {
  state_.attr = static_cast<std::uint8_t>((state_.attr & 0x8F) | ((colour & 7) << 4));
}

void Console::HighVideo() { state_.attr = static_cast<std::uint8_t>(state_.attr | 0x08); }

void Console::Put(std::string_view text) {
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
}

void Console::PutChar(std::uint8_t ch) {
  // Moves down but keeps the column, which is why texts pair it with '\r'.
  if (ch == '\n') {
    NewLine();
    return;
  }
  if (ch == '\r') {
    state_.cursor_x = 1;
    return;
  }
  CellAt(state_.left + state_.cursor_x - 1, state_.top + state_.cursor_y - 1) = {ch, state_.attr};
  ++generation_;
  // Wrapping happens right after the last column is written, so a character in the bottom right
  // cell scrolls the window at once.
  if (state_.cursor_x < WindowWidth()) {
    ++state_.cursor_x;
  } else {
    state_.cursor_x = 1;
    NewLine();
  }
}

void Console::Printf(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for the
  // second pass when the text exceeds the small buffer.
  va_copy(copy, args);
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(args);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    Put(std::string_view(small, static_cast<std::size_t>(length)));
  } else {
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, args);
    Put(std::string_view(large.data(), static_cast<std::size_t>(length)));
  }
  va_end(args);
}

void Console::NewLine() {
  if (state_.cursor_y < WindowHeight()) {
    ++state_.cursor_y;
  } else {
    ScrollWindowUp();
  }
}

void Console::ScrollWindowUp() {
  const int width = WindowWidth();
  for (int y = state_.top; y < state_.bottom; ++y) {
    // Going from the top down reads each row before it is overwritten. A window of one row skips
    // the loop and is only blanked.
    std::copy_n(&CellAt(state_.left, y + 1), width, &CellAt(state_.left, y));
  }
  std::fill_n(&CellAt(state_.left, state_.bottom), width, Cell{' ', state_.attr});
  ++generation_;
}

void Console::ClearWindow() {
  for (int y = state_.top; y <= state_.bottom; ++y) {
    std::fill_n(&CellAt(state_.left, y), WindowWidth(), Cell{' ', state_.attr});
  }
  state_.cursor_x = 1;
  state_.cursor_y = 1;
  ++generation_;
}

void Console::ClearToEndOfLine() {
  const int y = state_.top + state_.cursor_y - 1;
  for (int x = state_.left + state_.cursor_x - 1; x <= state_.right; ++x) {
    CellAt(x, y) = {' ', state_.attr};
  }
  ++generation_;
}

Cell Console::At(int x, int y) const {
  if (x < 1 || y < 1 || x > kScreenWidth || y > kScreenHeight) return Cell{};
  return cells_[(y - 1) * kScreenWidth + (x - 1)];
}

void Console::SetCell(int x, int y, Cell cell) {
  if (x < 1 || y < 1 || x > kScreenWidth || y > kScreenHeight) return;
  CellAt(x, y) = cell;
  ++generation_;
}

std::vector<Cell> Console::ReadRect(int left, int top, int right, int bottom) const {
  std::vector<Cell> cells;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) cells.push_back(At(x, y));
  }
  return cells;
}

void Console::WriteRect(int left, int top, int right, int bottom, const Cell* cells) {
  for (int y = top; y <= bottom; ++y) {
    // The pointer advances even for positions off the screen, where SetCell writes nothing, so the
    // remaining cells keep their places.
    for (int x = left; x <= right; ++x) SetCell(x, y, *cells++);
  }
}

void Console::CopyRect(int left, int top, int right, int bottom, int dest_left, int dest_top) {
  // Copying through a buffer keeps the source intact when the two rectangles overlap.
  const std::vector<Cell> cells = ReadRect(left, top, right, bottom);
  WriteRect(dest_left, dest_top, dest_left + (right - left), dest_top + (bottom - top),
            cells.data());
}

}  // namespace velmorandet
