// The application object: owns the devices, the interface, the bank and the session, and runs
// start-up and the main command loop. The program takes no command-line arguments.
#pragma once

#include "bank/bank.h"
#include "buffer/session.h"
#include "ui/clock.h"
#include "ui/terminal.h"
#include "ui/ui.h"

namespace velmorandet {

struct App {
  App(Terminal& terminal, Clock& clock, Speaker& speaker)
      : ui(terminal, clock, speaker), session(ui, bank) {}

  Ui ui;
  Bank bank;
  Session session;
};

// Start-up, then the main loop until QUIT or SYSTEM. Returns the exit status (0 after QUIT,
// 1 without a bank or after the administrator block, 3 when the shared buffers cannot be had).
int RunApp(App& app);

}  // namespace velmorandet
