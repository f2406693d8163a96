#include "app/startup.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "app/main_loop.h"
#include "app/title_block.h"
#include "bank/bank_map.h"
#include "bank/field_kind.h"
#include "bank/field_tables.h"
#include "ui/prompts.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr const char* kNoMemoryForBank = "Not enough free RAM for bank!";

// MapPageBuffer (texts are expanded into strings of their own); false when the memory cannot be
// had.
bool AllocateSharedBuffers(BrowseSession& session) {
  try {
    session.map.page_buffer.assign(kMapPageBytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ScreenLargeEnough(const Terminal& terminal) {
  return terminal.Columns() >= kScreenWidth && terminal.Rows() >= kScreenHeight;
}

void ShowScreenTooSmall(Ui& ui, int columns, int rows) {
  Console& console = ui.console;
  console.SetWindow(1, 1, kScreenWidth, kScreenHeight);
  console.SetAttr(0x0F);
  console.ClearWindow();
  console.Printf(" Screen too small: %d x %d\n\r", columns, rows);
  console.Printf(" VELMORANDET needs %d x %d.\n\r", kScreenWidth, kScreenHeight);
  console.Put(" Enlarge it, or Esc - exit");
  PresentScreen(ui);
}

std::string ScreenTooSmallMessage(const Terminal& terminal) {
  return "velmorandet: the terminal has " + std::to_string(terminal.Columns()) + " x " +
         std::to_string(terminal.Rows()) + " cells; " + std::to_string(kScreenWidth) + " x " +
         std::to_string(kScreenHeight) + " are needed\n";
}

std::string ExitMessage(const std::string& text) {
  std::string message = "velmorandet: " + text;
  if (message.back() != '\n') message += '\n';
  return message;
}

// While start-up's notice is up the terminal shows it, cropped to its size, instead of its own.
class CroppedWhileTooSmall {
 public:
  explicit CroppedWhileTooSmall(Terminal& terminal) : terminal_(terminal) {
    terminal_.CropWhenTooSmall(true);
  }
  ~CroppedWhileTooSmall() { terminal_.CropWhenTooSmall(false); }
  CroppedWhileTooSmall(const CroppedWhileTooSmall&) = delete;
  CroppedWhileTooSmall& operator=(const CroppedWhileTooSmall&) = delete;

 private:
  Terminal& terminal_;
};

}  // namespace

// The one wait whose input is read while the screen is hidden: its own notice says that Esc
// leaves.
int AwaitScreenSize(Ui& ui) {
  Terminal& terminal = ui.terminal;
  const CroppedWhileTooSmall cropped(terminal);
  int shown_columns = 0, shown_rows = 0;
  while (!ScreenLargeEnough(terminal)) {
    if (terminal.Columns() != shown_columns || terminal.Rows() != shown_rows) {
      shown_columns = terminal.Columns();
      shown_rows = terminal.Rows();
      ShowScreenTooSmall(ui, shown_columns, shown_rows);
    }
    const InputEvent event = terminal.PeekInput();
    if (event.kind == InputEvent::Kind::kNone) {
      terminal.WaitForInput(kResizePollMs);
      continue;
    }
    terminal.PopInput();
    if (event.kind == InputEvent::Kind::kKey && event.key == kKeyEsc) return 0;
  }
  return 1;
}

void OpenBankMap(BrowseSession& session) {
  session.map.file.Close();
  session.map.available = false;
  const std::string path = session.bank.bank().PathOf(kBankMapFile);
  if (path.empty()) return;
  session.map.available = session.map.file.Open(path) != 0;
}

int StartUp(App& app) {
  Ui& ui = app.ui;
  BrowseSession& session = app.session;
  if (!AwaitScreenSize(ui)) {
    app.exit_error = ScreenTooSmallMessage(ui.terminal);
    return 1;
  }
  if (!InitWindows(ui)) {
    app.exit_output = "No memory for WIN!\n";
    return 1;
  }
  WindowScope title(ui, 2, 77, 2, 22, 6, 15);
  if (!title.opened()) {
    app.exit_output = "No memory for WIN!\n";
    return 1;
  }
  PrintTitleBlock(ui);

  const std::string bank_dir = LocateBank(app.bank_search);
  if (bank_dir.empty()) {
    PresentScreen(ui);
    app.exit_error = ExitMessage(DescribeBankSearch(app.bank_search));
    title.Release();  // the title stays until the terminal is given back
    return 1;
  }
  std::string error;
  std::unique_ptr<Bank> opened = Bank::Open(bank_dir, &error);
  if (opened == nullptr) {  // a bank file that cannot be mapped: as short of memory as below
    title.Close();
    ClearScreenAtEnd(ui);
    ShowAlert(ui, kNoMemoryForBank);
    app.exit_error = ExitMessage(error);
    return 3;
  }
  app.bank = std::move(opened);
  session.bank = BankView(*app.bank);
  session.reference_bound = ReadReferenceBound(*app.bank);
  session.map.page_count = MapPageCountFor(session.reference_bound);

  if (!AllocateSharedBuffers(session)) {
    title.Close();
    ClearScreenAtEnd(ui);
    ShowAlert(ui, kNoMemoryForBank);
    return 3;
  }

  {
    const WindowScope notice(ui, 63, 78, 21, 23, 1, 14);
    if (notice.opened()) ui.console.Put(" Wait for\n\r  BANK\n\r  selftesting..");
    OpenBankMap(session);
    PresentScreen(ui);
    ui.clock.SleepMs(kStartUpWaitMs);
  }
  title.Close();
  return kStartUpDone;
}

}  // namespace velmorandet
