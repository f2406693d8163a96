// The two selectors: SelectLine and SelectWord highlight what the caller printed into the top
// window and read the choice through the input loop.
#pragma once

#include <optional>
#include <string>

#include "ui/input_loop.h"
#include "ui/ui.h"

namespace velmorandet {

// Menu selector. Returns the chosen line's first w-1 characters (w the window's width), and
// writes the 1-based row and the ending key; std::nullopt on Esc or with no window open, the
// outputs then untouched.
std::optional<std::string> SelectLine(Ui& ui, int* row, KeyCode* key);
// SelectLine again until a line is chosen with Enter, for the menus that take no other key: the
// chosen row, or 0 on Esc or with no window open.
int SelectRowWithEnter(Ui& ui);
// Word selector: as SelectLine for one blank-separated word; the word index (1-based) is kept in
// ui.word_index between calls. Leaves the cursor on the cell before the chosen word.
std::optional<std::string> SelectWord(Ui& ui, int* row, int* word_index, KeyCode* key);

}  // namespace velmorandet
