// The application object: owns the devices' users (the interface, the bank, the session) and the
// few settings of the application shell, and runs start-up and the main command loop. The
// program takes no command-line arguments.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/command_interpreter.h"
#include "bank/bank.h"
#include "browse/browse_session.h"
#include "ui/clock.h"
#include "ui/terminal.h"
#include "ui/ui.h"
#include "ui/window_manager.h"

namespace velmorandet {

struct App {
  // Takes the bank search and the administrator configuration path from the environment.
  App(Terminal& terminal, Clock& clock, Speaker& speaker);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Ui ui;
  BankSearch bank_search;      // where start-up looks for the bank
  std::unique_ptr<Bank> bank;  // the bank start-up opened (a bank without files before)
  BrowseSession session;
  std::optional<WindowScope> main_menu;  // the main menu's panel, open for the main loop

  // DOS_SHELL's command interpreter; tests put a fake in its place.
  InteractiveShell interactive_shell;
  CommandInterpreter* shell = &interactive_shell;

  std::string admin_config_path;  // the administrator passwords (admin_passwords.h)
  std::string map_output_dir;     // where MAP writes BANK1.MAP; "" is the current directory

  // What the program has to say once the terminal is restored (each may hold several lines).
  std::string exit_output;  // for standard output
  std::string exit_error;   // for standard error
};

// Start-up, then the main loop until QUIT or SYSTEM. Returns the exit status (0 after QUIT,
// 1 without a bank or after the administrator block, 3 when the shared buffers cannot be had).
int RunApp(App& app);

}  // namespace velmorandet
