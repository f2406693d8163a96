/*
 * Fits the pointer to the window before waiting for input.
 */
#include "ui/key_wait.h"

#include "ui/input_loop.h"

namespace velmorandet {

KeyCode WaitAtCursor(Ui& ui) {
  FitPointerToWindow(ui);
  // Coordinates are window-relative, counted from 1.
  return WaitEvent(ui, ui.console.WhereX(), ui.console.WhereY());
}

}  // namespace velmorandet
