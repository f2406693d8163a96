// The terminal behind the console: it delivers keyboard and pointer input one event at a time
// and shows the console's grid. Two implementations: NcursesTerminal (the real one) and
// VirtualTerminal (scripted, for tests). Nothing above this interface touches the platform.
#pragma once

#include <cstdint>

#include "ui/key_codes.h"

namespace velmorandet {

class Console;

// One input event. Pointer positions are in pointer units, 8 per cell in each direction
// (screen column c covers x = (c-1)*8 .. c*8-1); buttons: bit 0 left, bit 1 right.
struct InputEvent {
  enum class Kind { kNone, kKey, kPointer };
  Kind kind = Kind::kNone;
  KeyCode key = 0;
  int x = 0, y = 0, buttons = 0;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The event at the head of the input queue, left in the queue; kNone when nothing is pending
  // now. Never blocks.
  virtual InputEvent PeekInput() = 0;
  // Removes the head event (no effect when nothing is pending).
  virtual void PopInput() = 0;
  // Blocks until input may be pending or timeout_ms have passed (-1: no timeout). Callers show
  // the screen first; this is where a waiting program sleeps instead of spinning.
  virtual void WaitForInput(int timeout_ms) = 0;

  // Whether a pointing device is there (decided once, when the terminal starts).
  virtual bool HasPointer() const = 0;
  // Whether the terminal draws the pointer itself; the UI layer only tells it where and whether.
  virtual void ShowPointerAt(int x, int y, bool visible) = 0;

  // Shows the console's grid and puts the terminal's cursor on the console's cursor.
  virtual void Present(const Console& console) = 0;
  // The terminal bell (BEL).
  virtual void Bell() = 0;

  // Hands the terminal to a child program (an interactive shell) and takes it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;

  // While the display is smaller than the screen, the terminal shows a notice in its place and the
  // screens see no input (HeadInput in ui.h drops it). Where the screen itself holds a notice
  // small enough to fit at its top-left corner (start-up's), crop has the terminal show the
  // screen cropped instead.
  virtual void CropWhenTooSmall(bool crop) = 0;

  // Size in cells of the real display (80 x 25 for the virtual terminal unless resized).
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
};

}  // namespace velmorandet
