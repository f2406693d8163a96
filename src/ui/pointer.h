// The pointing device and the loudspeaker, as thin operations over the Ui's PointerState, the
// Terminal's pointer reports and the Speaker. Every pointer operation does nothing when no
// pointing device is present. Positions are in 1/8-cell units.
#pragma once

#include "ui/ui.h"

namespace velmorandet {

// Decides PointerPresent from the terminal; the pointer is hidden afterwards.
bool InitPointer(Ui& ui);
// Soft reset: pointer hidden, limits the whole screen. True when a device is present.
bool ResetPointer(Ui& ui);
void ShowPointer(Ui& ui);
void HidePointer(Ui& ui);
// Takes at most one pointer report from the head of the input queue into the state, then
// returns the button state (bit 0 left, bit 1 right). Only a report of motion (a position other
// than the last report's) moves the pointer: a press or release where the mouse already was leaves
// the position that MovePointer gave.
int ReadPointer(Ui& ui);
// Takes the report at the head of the input (if it is one) for its buttons only: the pointer
// stays where it is. Returns the button state.
int TakePointerButtons(Ui& ui);
// Whether a report lies elsewhere than the last report taken.
bool ReportIsMotion(const PointerState& pointer, const InputEvent& report);
// Sets the position (clamped to the limits) until the next report of motion.
void MovePointer(Ui& ui, int x, int y);
void LimitPointer(Ui& ui, int min_x, int max_x, int min_y, int max_y);

// PlayTone(octave, note 1..7 of C D E F G A B, divisor): clamps, then sounds
// note_table[note] * 2^(octave-1) Hz for 1000/divisor ms and pauses a quarter of that.
void PlayTone(Ui& ui, int octave, int note, int divisor);
void LowClick(Ui& ui);     // PlayTone(1, 4, 64)
void MiddleClick(Ui& ui);  // PlayTone(1, 5, 64)
void HighClick(Ui& ui);    // PlayTone(2, 5, 64)

}  // namespace velmorandet
