// The input loop and the two selectors. WaitEvent/PollEvent/PeekEvent turn the keyboard and the
// pointer into KeyCodes relative to a reference cell of the top window (the pointer acts as a
// joystick: one cell away from the reference cell gives one arrow key; left button Enter, right
// button Esc). SelectLine and SelectWord highlight what the caller printed into the top window.
#pragma once

#include <optional>
#include <string>

#include "ui/ui.h"

namespace velmorandet {

// Blocks (showing the screen first) until there is a KeyCode.
//
// A terminal reports where the mouse is, not how far it moved. So that the highlight follows the
// mouse and a click chooses the cell clicked, a report of motion or a left press at another cell
// of the top window than the reference cell (column, row) is walked to: each pass gives the arrow
// key of one cell toward it, with the pointer put on that cell, and the report is taken only once
// the caller has moved the reference cell onto it. A caller that stops following, a held button
// and a report outside the top window have the report taken at once.
KeyCode WaitEvent(Ui& ui, int column, int row);
// As WaitEvent but never waits: 0 when nothing is pending; a keyboard key stays queued.
KeyCode PollEvent(Ui& ui, int column, int row);
// A waiting keyboard key (left queued), Enter/Esc for a held button, or 0. Pointer motion ignored.
KeyCode PeekEvent(Ui& ui);

// During long scans: whether a keyboard key is waiting (left queued), asking the terminal at
// most every ui.scan_poll_interval_ms, and showing the screen at most every ~30 ms. Cheap enough
// to call once per scanned record.
bool ScanKeyWaiting(Ui& ui);
// Removes and returns the waiting keyboard key (0 if none).
KeyCode TakeKey(Ui& ui);
// Keyboard only: blocks (showing the screen first) until a keyboard key arrives and removes it.
// Pointer reports met on the way go into the pointer state.
KeyCode WaitKey(Ui& ui);

void FitPointerToWindow(Ui& ui);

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
