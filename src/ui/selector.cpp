#include "ui/selector.h"

#include <algorithm>
#include <vector>

#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

// Puts the pointer on a cell of the current text window (window-relative).
void MovePointerToCell(Ui& ui, int column, int row) {
  const Console& console = ui.console;
  MovePointer(ui, (console.WindowLeft() + column - 2) * 8, (console.WindowTop() + row - 2) * 8);
}

// The window's attribute with its halves exchanged: the foreground becomes the background.
std::uint8_t HighlightAttr(std::uint8_t attr) {
  return static_cast<std::uint8_t>(((attr & 15) << 4) | (attr >> 4));
}

struct Selection {
  ScreenRect area;
  int width = 0, height = 0;
  std::uint8_t highlight = 0;
};

// Prepares a selector on the top window: its geometry, the pointer fitted, the highlight.
Selection StartSelection(Ui& ui) {
  Selection s;
  s.area = TopWindowArea(ui);
  s.width = s.area.right - s.area.left + 1;
  s.height = s.area.bottom - s.area.top + 1;
  FitPointerToWindow(ui);
  s.highlight = HighlightAttr(ui.windows.state[ui.windows.depth].attr);
  return s;
}

int ScreenRow(const Selection& s, int row) { return s.area.top + row - 1; }

int NextRow(int row, KeyCode key, int height) {
  if (key == kKeyUp) return row == 1 ? height : row - 1;
  return row == height ? 1 : row + 1;
}

bool RowSelectable(const Console& console, const Selection& s, int row) {
  for (int x = s.area.left; x <= s.area.right; ++x) {
    const std::uint8_t ch = console.At(x, ScreenRow(s, row)).ch;
    if (ch >= 33 && ch <= 126) return true;
  }
  return false;
}

bool AnyRowSelectable(const Console& console, const Selection& s) {
  for (int row = 1; row <= s.height; ++row) {
    if (RowSelectable(console, s, row)) return true;
  }
  return false;
}

// Cells first..last (window columns) of a row drawn in the highlight; returns what they were.
std::vector<Cell> Highlight(Console& console, const Selection& s, int row, int first, int last) {
  const int y = ScreenRow(s, row);
  std::vector<Cell> saved = console.ReadRect(s.area.left + first - 1, y, s.area.left + last - 1, y);
  for (int column = first; column <= last; ++column) {
    Cell cell = console.At(s.area.left + column - 1, y);
    cell.attr = s.highlight;
    console.SetCell(s.area.left + column - 1, y, cell);
  }
  return saved;
}

void Unhighlight(Console& console, const Selection& s, int row, int first, int last,
                 const std::vector<Cell>& saved) {
  const int y = ScreenRow(s, row);
  console.WriteRect(s.area.left + first - 1, y, s.area.left + last - 1, y, saved.data());
}

std::string RowChars(const Console& console, const Selection& s, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(console.At(s.area.left + column - 1, ScreenRow(s, row)).ch);
  }
  return text;
}

struct Word {
  int first = 0, last = 0;  // window columns
};

// The blank-separated words among the row's first width - 1 cells.
std::vector<Word> WordsOfRow(const Console& console, const Selection& s, int row) {
  std::vector<Word> words;
  const int y = ScreenRow(s, row);
  for (int column = 1; column <= s.width - 1; ++column) {
    const bool blank = console.At(s.area.left + column - 1, y).ch == ' ';
    if (blank) continue;
    if (words.empty() || words.back().last != column - 1) {
      words.push_back({column, column});
    } else {
      words.back().last = column;
    }
  }
  return words;
}

bool AnyWord(const Console& console, const Selection& s) {
  for (int row = 1; row <= s.height; ++row) {
    if (!WordsOfRow(console, s, row).empty()) return true;
  }
  return false;
}

// SelectWord's wait on one highlighted word: pointer motion inside the word only moves the
// reference column; Left on the first word and Right on the last are ignored.
KeyCode WaitOnWord(Ui& ui, const Word& word, int index, int count, int* column, int row,
                   int width) {
  for (;;) {
    const KeyCode key = WaitEvent(ui, *column, row);
    const KeyCode from_pointer = ui.last_pointer_key;
    if (from_pointer == kKeyLeft && *column >= word.first) {
      *column = std::max(*column - 1, 1);
      continue;
    }
    if (from_pointer == kKeyRight && *column <= word.last - 1) {
      *column = std::min(*column + 1, width);
      continue;
    }
    if ((key == kKeyLeft && index == 1) || (key == kKeyRight && index == count)) {
      // The pointer goes back to the reference cell, so that it stops asking for the move.
      if (from_pointer != 0) MovePointerToCell(ui, *column, row);
      continue;
    }
    return key;
  }
}

}  // namespace

std::optional<std::string> SelectLine(Ui& ui, int* row_out, KeyCode* key_out) {
  if (ui.windows.depth == 0) return std::nullopt;
  Console& console = ui.console;
  const Selection s = StartSelection(ui);
  // A window without any selectable row still lets the user move and leave.
  const bool any_selectable = AnyRowSelectable(console, s);
  int row = console.WhereY();
  int column = console.WhereX();
  KeyCode key = kKeyDown;  // a blank starting row is left downwards
  for (;;) {
    console.GotoXY(column, row);
    MovePointerToCell(ui, column, row);
    if (!any_selectable || RowSelectable(console, s, row)) {
      const std::vector<Cell> saved = Highlight(console, s, row, 1, s.width);
      ShowPointer(ui);
      for (;;) {
        key = WaitEvent(ui, column, row);
        if (key == kKeyLeft) {
          if (column > 1) --column;
        } else if (key == kKeyRight) {
          if (column < s.width) ++column;
        } else {
          break;
        }
      }
      HidePointer(ui);
      Unhighlight(console, s, row, 1, s.width, saved);
    }
    if (key == kKeyEsc) {
      ResetPointer(ui);
      return std::nullopt;
    }
    if (key != kKeyUp && key != kKeyDown) break;
    row = NextRow(row, key, s.height);
  }
  *row_out = row;
  *key_out = key;
  return RowChars(console, s, row, 1, s.width - 1);
}

int SelectRowWithEnter(Ui& ui) {
  for (;;) {
    int row = 0;
    KeyCode key = 0;
    if (!SelectLine(ui, &row, &key)) return 0;
    if (key == kKeyEnter) return row;
  }
}

std::optional<std::string> SelectWord(Ui& ui, int* row_out, int* word_index_out,
                                      KeyCode* key_out) {
  if (ui.windows.depth == 0) return std::nullopt;
  Console& console = ui.console;
  const Selection s = StartSelection(ui);
  int row = console.WhereY();
  int column = console.WhereX();
  if (!AnyWord(console, s)) {
    // Nothing to choose: wait for one key so that the caller cannot spin, and choose nothing.
    if (WaitEvent(ui, column, row) == kKeyEsc) ResetPointer(ui);
    return std::nullopt;
  }
  KeyCode key = kKeyDown;
  int index = std::max(ui.word_index, 1);
  std::vector<Word> words;
  for (;;) {
    words = WordsOfRow(console, s, row);
    if (words.empty()) {
      row = NextRow(row, key, s.height);
      continue;
    }
    const int count = static_cast<int>(words.size());
    for (;;) {
      index = std::clamp(index, 1, count);
      ui.word_index = index;
      const Word& word = words[index - 1];
      column = std::max(word.last - 1, 1);
      console.GotoXY(column, row);
      MovePointerToCell(ui, column, row);
      const std::vector<Cell> saved = Highlight(console, s, row, word.first, word.last);
      ShowPointer(ui);
      key = WaitOnWord(ui, word, index, count, &column, row, s.width);
      HidePointer(ui);
      Unhighlight(console, s, row, word.first, word.last, saved);
      if (key == kKeyLeft) {
        if (index > 1) --index;
      } else if (key == kKeyRight) {
        if (index < count) ++index;
      } else {
        break;
      }
    }
    ui.word_index = index;
    if (key == kKeyEsc) {
      ResetPointer(ui);
      return std::nullopt;
    }
    if (key != kKeyUp && key != kKeyDown) break;
    row = NextRow(row, key, s.height);
  }
  const Word& word = words[index - 1];
  const int before = std::max(word.first - 1, 1);
  console.GotoXY(before, row);
  MovePointerToCell(ui, before, row);
  *row_out = row;
  *word_index_out = index;
  *key_out = key;
  return RowChars(console, s, row, word.first, word.last);
}

}  // namespace velmorandet
