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

bool ScreenHidden(const Ui& ui) {
  return ui.terminal.Columns() < kScreenWidth || ui.terminal.Rows() < kScreenHeight;
}

InputEvent HeadInput(Ui& ui) {
  for (;;) {
    const InputEvent head = ui.terminal.PeekInput();
    if (head.kind == InputEvent::Kind::kNone || !ScreenHidden(ui)) return head;
    // A button pressed or let go unseen counts as up, so that no held button acts afterwards.
    if (head.kind == InputEvent::Kind::kPointer) ui.pointer.buttons = 0;
    ui.terminal.PopInput();
  }
}

}  // namespace velmorandet
