// The key wait of the screens that act on keys but do not follow the pointer (the buffer window,
// the listing, the reference and abstract windows). The input loop treats the pointer as a
// joystick: while it stands off the reference cell, every poll yields an arrow key again, so a
// screen that ignores arrows would poll on and never show itself. This wait puts the pointer on
// the cursor cell first; a move then gives one arrow key, and the next wait puts it back.
#pragma once

#include "ui/key_codes.h"
#include "ui/ui.h"

namespace velmorandet {

// WaitEvent at the text cursor of the top window, the pointer put on the cursor cell first. The
// buttons still give Enter (left) and Esc (right).
KeyCode WaitAtCursor(Ui& ui);

}  // namespace velmorandet
