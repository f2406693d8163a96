#include "io/io_block.h"

#include "io/number_file.h"
#include "io/print_file.h"
#include "ui/colours.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr const char* kIoMenuLines =
    "  OUTPUT FROM BUFFER object numbers and indexes to file\n\r"
    "  READ TO BUFFER object numbers from file\n\r"
    "  OPEN/CLOSE PRINT FILE for references data output\n\r"
    "  SPECIFY INFORMATION FIELDS for output\n\r"
    "  PRINT INFORMATION about buffer references to file";

void PrintBuffer(IoSession& session) {
  if (!session.print.open()) {
    ShowAlert(session.ui, " Open i/o file please ! ");
    return;
  }
  for (const ReferenceNumber r : session.buffer.Entries()) {
    if (PrintReference(session, r) != 1) return;
  }
  ShowNotice(session.ui, " Output finished! Continue..");
}

}  // namespace

void IoBlock(IoSession& session) {
  Ui& ui = session.ui;
  const WindowScope menu(ui, 10, 70, 6, 10, kBlack, kGreen, " Esc - exit, Enter - start operation",
                         " Select Input/Output Operation ");
  if (!menu.opened()) return;
  ui.console.Put(kIoMenuLines);
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    switch (row) {
      case 1: WriteNumberFile(session); break;
      case 2: ReadNumberFile(session); break;
      case 3: TogglePrintFile(session); break;
      case 4: ChooseOutputStyle(session); break;
      case 5: PrintBuffer(session); break;
      default: break;
    }
  }
}

}  // namespace velmorandet
