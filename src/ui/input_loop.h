// The input loop: WaitEvent/PollEvent/PeekEvent turn the keyboard and the pointer into KeyCodes
// relative to a reference cell of the top window (the pointer acts as a joystick: one cell away
// from the reference cell gives one arrow key; left button Enter, right button Esc); the keyboard
// alone for the line editor and the long scans.
#pragma once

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

}  // namespace velmorandet
