#include "ui/ui.h"

namespace velmorandet {

void PresentScreen(Ui& ui) {
  if (ui.presented_generation == ui.console.Generation()) return;
  ui.terminal.Present(ui.console);
  ui.presented_generation = ui.console.Generation();
  ui.last_present_ms = ui.clock.NowMs();
}

}  // namespace velmorandet
