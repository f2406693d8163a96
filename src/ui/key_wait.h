// The key wait of the screens that act on keys but do not follow the pointer (the buffer window,
// the listing, the reference and abstract windows). The input loop treats the pointer as a
// joystick: standing off the reference cell it makes an arrow key, and on the first or last row
// a PgUp or PgDn, which the listing would take as a page turn the user never asked for. This
// wait puts the pointer on the cursor cell first, so that only a move of the pointer makes a key.
#pragma once

#include "ui/key_codes.h"
#include "ui/ui.h"

namespace velmorandet {

// WaitEvent at the text cursor of the top window, the pointer put on the cursor cell first. The
// buttons still give Enter (left) and Esc (right).
KeyCode WaitAtCursor(Ui& ui);

}  // namespace velmorandet
