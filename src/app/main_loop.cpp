#include "app/main_loop.h"

#include <unistd.h>

#include "app/admin_block.h"
#include "browse/bank_map_browser.h"
#include "browse/dictionary_browser.h"
#include "browse/reference_display.h"
#include "buffer/buffer_commands.h"
#include "buffer/buffer_listing.h"
#include "io/io_block.h"
#include "io/number_file.h"
#include "io/print_file.h"
#include "select/dictionary_selection.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {

const std::array<std::string_view, 11> kMainMenuLines = {
    "     SHOW_DICTIONARY - dictionary operations\n\r",
    "     SHOW_OBJECT     - show reference information\n\r",
    "     SHOW_BUFFER     - show buffer content\n\r",
    "     LIST_BUFFER     - show buffer reference(s) information list\n\r",
    "   CHANGE_BUFFER     - direct changes (add/delete) in buffer content\n\r",
    "    CLEAR_BUFFER     - delete all selected references from buffer\n\r",
    "   SELECT_REF        - select reference(s) to buffer by context searches\n\r",
    "     I/O_BLOCK       - bank input/output operations\n\r",
    "     DOS_SHELL       - temporary exit to DOS\n\r",
    "      SYSTEM         - administrators entry (do not use!)\n\r",
    "       QUIT",
};

namespace {

constexpr std::string_view kShellGreeting = " type EXIT to return to TAVEN...\r\n";

struct Command {
  std::string_view word;
  int (*run)(App& app);
};

template <auto screen>
int SessionCommand(App& app) {
  screen(app.session);
  return kContinueLoop;
}

// In the order in which the chosen line is searched for them.
constexpr std::array<Command, 11> kCommands = {{
    {"QUIT", Quit},
    {"SYSTEM", AdministratorBlock},
    {"SHOW_OBJECT", SessionCommand<ShowObject>},
    {"SHOW_BUFFER", SessionCommand<ShowBuffer>},
    {"LIST_BUFFER", SessionCommand<ListBuffer>},
    {"CHANGE_BUFFER",
     [](App& app) {
       BankMapPicker map(app.session);
       ChangeBuffer(app.session, &map);
       return kContinueLoop;
     }},
    {"CLEAR_BUFFER", SessionCommand<ClearBuffer>},
    {"SELECT_REF", SessionCommand<SelectRef>},
    {"SHOW_DICTIONARY", SessionCommand<ShowDictionary>},
    {"I/O_BLOCK", SessionCommand<IoBlock>},
    {"DOS_SHELL",
     [](App& app) {
       DosShell(app);
       return kContinueLoop;
     }},
}};

}  // namespace

int OpenMainMenu(App& app) {
  Ui& ui = app.ui;
  const int bottom = kMenuTop + static_cast<int>(kMainMenuLines.size()) + 1;
  app.main_menu.emplace(ui, kMenuLeft, kMenuRight, kMenuTop, bottom, 1, 14, kMenuFooter,
                        kMenuTitle);
  if (!app.main_menu->opened()) {
    app.main_menu.reset();
    return 0;
  }
  ui.console.GotoXY(1, 2);
  for (const std::string_view line : kMainMenuLines) ui.console.Put(line);
  ui.console.GotoXY(1, 2);
  return 1;
}

std::string_view FindCommandWord(std::string_view line) {
  for (const Command& command : kCommands) {
    if (line.find(command.word) != std::string_view::npos) return command.word;
  }
  return {};
}

std::string_view ChooseCommand(Ui& ui) {
  for (;;) {
    int row = 0;
    KeyCode key = 0;
    const auto line = SelectLine(ui, &row, &key);
    if (!line || key != kKeyEnter) continue;
    const std::string_view word = FindCommandWord(*line);
    if (!word.empty()) return word;
  }
}

int RunCommand(App& app, std::string_view word) {
  for (const Command& command : kCommands) {
    if (command.word == word) return command.run(app);
  }
  return kContinueLoop;
}

int MainLoop(App& app) {
  if (OpenMainMenu(app) != 1) return 1;
  for (;;) {
    const int status = RunCommand(app, ChooseCommand(app.ui));
    if (status != kContinueLoop) return status;
  }
}

namespace {

// The shell in its black full-screen window; false, with nothing run, when the window cannot be
// opened.
bool RunShellInWindow(App& app) {
  Ui& ui = app.ui;
  const WindowScope window(ui, 1, kScreenWidth, 1, kScreenHeight, 0, 2);
  if (!window.opened()) return false;
  ui.console.Put(kShellGreeting);
  PresentScreen(ui);
  ui.terminal.Suspend();
  app.shell->Run(kShellGreeting);
  ui.terminal.Resume();
  return true;
}

}  // namespace

void DosShell(App& app) {
  if (!RunShellInWindow(app)) return;
  app.main_menu.reset();  // the old menu window, so that the stack keeps its depth
  OpenMainMenu(app);
}

void ClearScreenAtEnd(Ui& ui) {
  ui.console.SetBackground(0);
  ui.console.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  ui.console.ClearWindow();
  PresentScreen(ui);
}

int Quit(App& app) {
  Ui& ui = app.ui;
  ClosePrintFile(app.session);
  app.main_menu.reset();
  CloseWindow(ui);
  ClearScreenAtEnd(ui);
  CloseAllSlots(app.session.bank);
  app.session.map.file.Close();
  app.session.map.available = false;
  return 0;
}

}  // namespace velmorandet
