#include "ui/ui.h"

namespace velmorandet {

void PresentScreen(Ui& ui) {
  const Console& console = ui.console;
  const int cursor_x = console.WindowLeft() + console.WhereX() - 1;
  const int cursor_y = console.WindowTop() + console.WhereY() - 1;
  if (ui.presented_generation == console.Generation() && ui.presented_cursor_x == cursor_x &&
      ui.presented_cursor_y == cursor_y) {
    return;
  }
  ui.terminal.Present(console);
  ui.presented_generation = console.Generation();
  ui.presented_cursor_x = cursor_x;
  ui.presented_cursor_y = cursor_y;
  ui.last_present_ms = ui.clock.NowMs();
}

}  // namespace velmorandet
