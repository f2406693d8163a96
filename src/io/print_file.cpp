#include "io/print_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "bank/bank_file_names.h"
#include "io/checked_output.h"
#include "search/reference_text.h"
#include "ui/colours.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

// The lines of the mark window, in the order of PrintState::marks.
constexpr std::array<const char*, 6> kMarkLines = {
    " INDEX and bank N ", " AUTHORS list", " TITLE", " JOURNAL", " KEYWORDS list", " ABSTRACT"};
constexpr int kMarkCount = static_cast<int>(kMarkLines.size());

// Writes text to the open print file; shows the output error when that fails. 1 on success.
int WriteToPrintFile(IoSession& session, std::string_view text) {
  if (WriteWholeText(session.print.file.get(), text)) return 1;
  ShowAlert(session.ui, kOutputErrorMessage);
  return 0;
}

// The print file opened for appending (created when absent), or null. A FIFO is refused: open()
// would wait for a reader, and a print that its reader stopped taking would end the program. A
// regular file or a device (a printer, /dev/null) is taken.
std::FILE* OpenForAppending(const std::string& name) {
  const int fd =
      open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "ab");
  if (file == nullptr) close(fd);
  return file;
}

void ShowMarkLine(Ui& ui, const PrintState& print, int row) {
  ui.console.GotoXY(1, row);
  ui.console.SetForeground(print.marks[static_cast<std::size_t>(row - 1)] ? kYellow : kBrown);
  ui.console.Put(kMarkLines[static_cast<std::size_t>(row - 1)]);
}

// The (un)mark window: Enter flips the mark of its line; Esc ends.
void ChooseFieldMarks(IoSession& session) {
  Ui& ui = session.ui;
  const WindowScope panel(ui, 20, 65, 10, 15, kGreen, kBlack,
                          "  Esc - exit, Enter - (un)mark field", " (Un)Mark Output Fields ");
  if (!panel.opened()) return;
  const std::uint8_t window_attr = ui.console.Attr();
  for (int row = 1; row <= kMarkCount; ++row) ShowMarkLine(ui, session.print, row);
  ui.console.SetAttr(window_attr);
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    if (row > kMarkCount) continue;
    auto& mark = session.print.marks[static_cast<std::size_t>(row - 1)];
    mark = !mark;
    ShowMarkLine(ui, session.print, row);
    ui.console.SetAttr(window_attr);
    ui.console.GotoXY(1, row % kMarkCount + 1);
  }
}

}  // namespace

void WrapField(IoSession& session, std::string_view prefix, std::string_view text) {
  if (!session.print.open()) return;
  std::string lines;
  AppendWrappedField(lines, prefix, text);
  WriteToPrintFile(session, lines);
}

int PrintReference(IoSession& session, std::int32_t r) {
  if (!session.print.open()) {
    ShowAlert(session.ui, " Set i/o file please ! ");
    return 0;
  }
  const bool line_style = session.print.style == OutputStyle::kVizAzerIefLike;
  const ReferenceTexts texts =
      ReadReferenceTexts(session.bank.bank(), r, session.intermediate_buffer,
                         line_style ? session.print.marks : kPaperFields, false);
  const std::string text =
      line_style ? FormatLineReference(texts, session.print.marks) : FormatPaperReference(texts);
  return WriteToPrintFile(session, text);
}

void TogglePrintFile(IoSession& session) {
  Ui& ui = session.ui;
  if (session.print.open()) {
    ClosePrintFile(session);
    ShowNotice(ui, " Current output file closed! Continue..");
    return;
  }
  const WindowScope window(ui, 10, 75, 16, 16, kBlack, kLightGreen);
  if (!window.opened()) return;
  ui.console.Put(" Enter print filename->");
  std::string name;
  // The bank's own files are read-only: one of them (or a new file that would become one) is
  // refused as a file that cannot be opened.
  if (InputLine(ui, name) > 0 && !WritesIntoBank(session.bank.bank().path(), name)) {
    std::FILE* file = OpenForAppending(name);
    if (file != nullptr) {
      // Unbuffered: every reference reaches the file (or fails) when it is printed.
      std::setvbuf(file, nullptr, _IONBF, 0);
      session.print.file.reset(file);
      session.print.file_name = name;
    }
  }
}

void ChooseOutputStyle(IoSession& session) {
  Ui& ui = session.ui;
  WindowScope menu(ui, 20, 65, 10, 11, kGreen, kBlack, " Select Output Style ");
  if (!menu.opened()) return;
  ui.console.Put(" Paper References List\n\r VizAzerIef-like Format ");
  ui.console.GotoXY(1, 1);
  for (int row = SelectRowWithEnter(ui); row != 0; row = SelectRowWithEnter(ui)) {
    if (row == 1) {
      menu.Close();
      session.print.style = OutputStyle::kPaperReferencesList;
      return;
    }
    if (row == 2) {
      menu.Close();
      session.print.style = OutputStyle::kVizAzerIefLike;
      ChooseFieldMarks(session);
      return;
    }
  }
}

void ClosePrintFile(IoSession& session) {
  if (!session.print.open()) return;
  const bool closed = std::fclose(session.print.file.release()) == 0;
  session.print.file_name.clear();
  if (!closed) ShowAlert(session.ui, kOutputErrorMessage);
}

}  // namespace velmorandet
