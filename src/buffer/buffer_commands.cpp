#include "buffer/buffer_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "buffer/buffer_operations.h"
#include "ui/key_wait.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kListWindowWidth = 77;  // every list window: text area columns 2 to 78
constexpr int kNarrowDigits = 5;
constexpr int kWideDigits = 7;
constexpr int kShowBufferMaxRows = 22;
constexpr int kAddDialogRows = 15;     // rows of the list window that the input panel leaves
constexpr int kDeleteDialogRows = 20;  // rows of the delete window

constexpr const char* kEmptyBuffer = " Sorry, buffer is empty...";
constexpr const char* kMoreThanOneScreen = "Buffer is more than one screen!";
constexpr const char* kNoMaps = "No maps found!";
constexpr const char* kScreenFull = "Screen is full!";

// The number list layout: while every buffered number has at most five digits, " %5ld" with
// 12 to a row. Otherwise every number takes a blank and a wider field (seven digits, or the
// widest number's), with as many to a row as stay off the window's last column: writing that
// column would wrap the row, and the word selector of the delete dialog does not look there.
// The drawing, the row counts, the limits of the dialogs and the delete dialog all follow it.
struct NumberListLayout {
  int digits = kNarrowDigits;
  int per_row = 12;

  int Rows(int count) const { return (count - 1) / per_row + 1; }
};

NumberListLayout LayoutOf(const ReferenceBuffer& buffer) {
  std::size_t widest = 0;
  for (std::int32_t n : buffer.Entries()) {
    widest = std::max(widest, Format("%ld", static_cast<long>(n)).size());
  }
  NumberListLayout layout;
  if (widest > static_cast<std::size_t>(kNarrowDigits)) {
    layout.digits = std::max(static_cast<int>(widest), kWideDigits);
  }
  layout.per_row = (kListWindowWidth - 1) / (layout.digits + 1);
  return layout;
}

// Entry `index` (0-based) of the number list, written at the cursor.
void WriteListEntry(Console& console, const NumberListLayout& layout, int index, std::int32_t n) {
  if (index % layout.per_row == 0 && index != 0) console.Put("\n\r");
  console.Printf(" %*ld", layout.digits, static_cast<long>(n));
}

// The first `shown` entries (all by default), from the cursor on.
void WriteNumberList(Console& console, const ReferenceBuffer& buffer, int shown = -1) {
  const NumberListLayout layout = LayoutOf(buffer);
  if (shown < 0 || shown > buffer.Count()) shown = buffer.Count();
  for (int i = 0; i < shown; ++i) WriteListEntry(console, layout, i, buffer.At(i + 1));
}

int AddDialogLimit(const ReferenceBuffer& buffer) {
  return kAddDialogRows * LayoutOf(buffer).per_row;
}

// The add dialog's list window (selected under the input panel) written again, in the rows the
// panel leaves visible: output into a lower window is not clipped by the panel.
void RewriteAddDialogList(Console& console, const ReferenceBuffer& buffer) {
  for (int row = 1; row <= kAddDialogRows; ++row) {
    console.GotoXY(1, row);
    console.ClearToEndOfLine();
  }
  console.GotoXY(1, 1);
  WriteNumberList(console, buffer, AddDialogLimit(buffer));
}

bool MapReachable(const ReferencePicker* map) { return map != nullptr && map->Available(); }

void RunBankMap(Session& session, ReferencePicker& map) {
  map.Pick(session.object_list, kListCapacity - session.buffer.Count());
}

enum class AddOutcome { kDone, kMapping };

// Step 6 of the add dialog: the input panel is the top window, the list window is list_level.
AddOutcome ReadNumbersToAdd(Session& session, const ReferencePicker* map, int list_level) {
  Ui& ui = session.ui;
  int shown_digits = LayoutOf(session.buffer).digits;
  for (;;) {
    ui.console.GotoXY(1, 1);
    ui.console.Put(" Enter number->");
    std::string line;
    if (InputLine(ui, line) == -1) return AddOutcome::kDone;
    if (line.empty()) {
      if (MapReachable(map)) return AddOutcome::kMapping;
      ShowAlert(ui, kNoMaps);
      continue;
    }
    std::int32_t n = 0;
    if (!ReadTypedNumber(line, &n)) continue;
    const int result = AddToBuffer(session, n);
    if (result == -1) return AddOutcome::kDone;
    if (result == 0) continue;
    SelectWindow(ui, list_level);
    const NumberListLayout layout = LayoutOf(session.buffer);
    if (layout.digits == shown_digits) {
      WriteListEntry(ui.console, layout, session.buffer.Count() - 1, n);
    } else {  // the first number that needs the wider field: the whole list in it
      RewriteAddDialogList(ui.console, session.buffer);
      shown_digits = layout.digits;
    }
    ReturnToTopWindow(ui);
    // A further number would be written under the input panel: the dialog ends, as it does when
    // the bank map leaves that many.
    if (session.buffer.Count() >= AddDialogLimit(session.buffer)) {
      ShowAlert(ui, kScreenFull);
      return AddOutcome::kDone;
    }
  }
}

void AddDialog(Session& session, ReferencePicker* map) {
  Ui& ui = session.ui;
  if (session.buffer.Count() >= AddDialogLimit(session.buffer)) {
    ShowAlert(ui, kMoreThanOneScreen);
    return;
  }
  AskAppendOldBufferInWindow(session, 18);
  for (;;) {
    if (session.buffer.Count() >= AddDialogLimit(session.buffer)) {
      ShowAlert(ui, kScreenFull);
      return;
    }
    AddOutcome outcome = AddOutcome::kDone;
    {
      const WindowScope list(ui, 2, 78, 3, 22, 6, 11);
      if (!list.opened()) return;
      WriteNumberList(ui.console, session.buffer);
      const int list_level = WindowDepth(ui);
      const WindowScope panel(ui, 25, 65, 19, 19, 4, 15, " Esc - exit, Enter - mapping",
                              " Add numbers to buffer ");
      if (!panel.opened()) return;
      outcome = ReadNumbersToAdd(session, map, list_level);
    }
    if (outcome == AddOutcome::kDone) return;
    RunBankMap(session, *map);
  }
}

// Step 5 of the delete dialog, in the open delete window. True when the bank map was asked for.
bool SelectNumbersToDelete(Session& session, const ReferencePicker* map) {
  Ui& ui = session.ui;
  for (;;) {
    int row = 0;
    int word_index = 0;
    KeyCode key = 0;
    const std::optional<std::string> word = SelectWord(ui, &row, &word_index, &key);
    if (!word) return false;
    if (key == kKeyEnter) {
      if (MapReachable(map)) return true;
      ShowAlert(ui, kNoMaps);
      continue;
    }
    if (key != kKeyDel) continue;
    if (session.buffer.Count() == 1) {
      session.buffer.Clear();
      return false;
    }
    // The list layout keeps every number whole within its row, so the highlighted word is the
    // number of exactly one entry.
    std::int32_t n = 0;
    if (!ReadTypedNumber(*word, &n)) continue;
    if (!session.buffer.Contains(n)) {
      ShowAlert(ui, " Illegal number !");
      continue;
    }
    // SelectWord left the cursor on the blank before the word.
    ui.console.Put(std::string(word->size() + 1, ' '));
    session.buffer.Remove(n);
  }
}

void DeleteDialog(Session& session, ReferencePicker* map) {
  Ui& ui = session.ui;
  const int count = session.buffer.Count();
  if (count == 0) {
    ShowAlert(ui, kEmptyBuffer);
    return;
  }
  const NumberListLayout layout = LayoutOf(session.buffer);
  if (count >= kDeleteDialogRows * layout.per_row) {
    ShowAlert(ui, kMoreThanOneScreen);
    return;
  }
  if (count == 1) {
    session.buffer.Clear();
    return;
  }
  int top = 13;
  int bottom = 12 + layout.Rows(count);
  while (top > 2 && bottom > 22) {
    --top;
    --bottom;
  }
  WindowScope panel(ui, 2, 78, top, bottom, 2, 14, " Esc - exit, Del - delete, Enter - for mapping",
                    " Delete numbers from buffer ");
  if (!panel.opened()) return;
  WriteNumberList(ui.console, session.buffer);
  ui.console.GotoXY(1, 1);
  const bool mapping = SelectNumbersToDelete(session, map);
  panel.Close();
  if (mapping) RunBankMap(session, *map);
}

}  // namespace

void ShowBufferWindow(Session& session) {
  Ui& ui = session.ui;
  const int count = session.buffer.Count();
  const int rows = std::min(LayoutOf(session.buffer).Rows(count), kShowBufferMaxRows);
  const WindowScope window(ui, 2, 78, 2, rows + 2, 4, 11, " Buffer ");
  if (!window.opened()) return;
  WriteNumberList(ui.console, session.buffer);
  ui.console.SetForeground(14);
  ui.console.Printf("\n\r In total: %d reference number(s)", count);
  ui.console.SetForeground(15);
  ui.console.Put("             Esc to exit...");
  while (WaitAtCursor(ui) != kKeyEsc) {
  }
}

void ShowBuffer(Session& session) {
  if (session.buffer.Empty()) {
    ShowAlert(session.ui, kEmptyBuffer);
    return;
  }
  ShowBufferWindow(session);
}

void ChangeBuffer(Session& session, ReferencePicker* map) {
  Ui& ui = session.ui;
  WindowScope menu(ui, 15, 65, 6, 7, 0, 2, " Select Operation Type ");
  if (!menu.opened()) return;
  ui.console.Put(" Delete reference numbers from buffer\n\r Add reference numbers to buffer");
  ui.console.GotoXY(1, 1);
  int row = 1;
  KeyCode key = 0;
  std::optional<std::string> line;
  do {
    line = SelectLine(ui, &row, &key);
  } while (line && key != kKeyEnter);
  menu.Close();
  if (!line) return;
  if (row == 1) {
    DeleteDialog(session, map);
  } else {
    AddDialog(session, map);
  }
}

void ClearBuffer(Session& session) {
  session.buffer.Clear();
  ShowNotice(session.ui, " OK, continue..");
}

}  // namespace velmorandet
