#include "buffer/buffer_commands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "buffer/buffer_operations.h"
#include "buffer/key_wait.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kNumbersPerRow = 12;
constexpr int kShowBufferMaxRows = 22;
constexpr int kAddDialogLimit = 180;     // 15 rows of the list window stay visible
constexpr int kDeleteDialogLimit = 240;  // 20 rows of the delete window

constexpr const char* kEmptyBuffer = " Sorry, buffer is empty...";
constexpr const char* kMoreThanOneScreen = "Buffer is more than one screen!";
constexpr const char* kNoMaps = "No maps found!";
constexpr const char* kScreenFull = "Screen is full!";

// Entry `index` (0-based) of the number list layout, written at the cursor.
void WriteListEntry(Console& console, int index, std::int32_t n) {
  if (index % kNumbersPerRow == 0 && index != 0) console.Put("\n\r");
  console.Printf(" %5ld", static_cast<long>(n));
}

void WriteNumberList(Console& console, const ReferenceBuffer& buffer) {
  for (int i = 0; i < buffer.Count(); ++i) WriteListEntry(console, i, buffer.At(i + 1));
}

bool MapReachable(const Session& session) {
  return session.map.available && session.hooks.browse_bank_map != nullptr;
}

void RunBankMap(Session& session) {
  session.hooks.browse_bank_map(session, session.object_list,
                                kListCapacity - session.buffer.Count());
}

enum class AddOutcome { kDone, kMapping };

// Step 6 of the add dialog: the input panel is the top window, the list window is list_level.
AddOutcome ReadNumbersToAdd(Session& session, int list_level) {
  Ui& ui = session.ui;
  for (;;) {
    ui.console.GotoXY(1, 1);
    ui.console.Put(" Enter number->");
    std::string line;
    if (InputLine(ui, line) == -1) return AddOutcome::kDone;
    if (line.empty()) {
      if (MapReachable(session)) return AddOutcome::kMapping;
      ShowAlert(ui, kNoMaps);
      continue;
    }
    std::int32_t n = 0;
    if (!ReadTypedNumber(line, &n)) continue;
    const int result = AddToBuffer(session, n);
    if (result == -1) return AddOutcome::kDone;
    if (result == 0) continue;
    SelectWindow(ui, list_level);
    WriteListEntry(ui.console, session.buffer.Count() - 1, n);
    ReturnToTopWindow(ui);
    // A further number would be written under the input panel: the dialog ends, as it does when
    // the bank map leaves that many.
    if (session.buffer.Count() >= kAddDialogLimit) {
      ShowAlert(ui, kScreenFull);
      return AddOutcome::kDone;
    }
  }
}

void AddDialog(Session& session) {
  Ui& ui = session.ui;
  if (session.buffer.Count() >= kAddDialogLimit) {
    ShowAlert(ui, kMoreThanOneScreen);
    return;
  }
  AskAppendOldBufferInWindow(session, 18);
  for (;;) {
    if (session.buffer.Count() >= kAddDialogLimit) {
      ShowAlert(ui, kScreenFull);
      return;
    }
    OpenWindow(ui, 2, 78, 3, 22, 6, 11);
    WriteNumberList(ui.console, session.buffer);
    const int list_level = WindowDepth(ui);
    OpenPanel(ui, 25, 65, 19, 19, 4, 15, " Esc - exit, Enter - mapping", " Add numbers to buffer ");
    const AddOutcome outcome = ReadNumbersToAdd(session, list_level);
    CloseWindow(ui);
    CloseWindow(ui);
    if (outcome == AddOutcome::kDone) return;
    RunBankMap(session);
  }
}

// Step 5 of the delete dialog, in the open delete window. True when the bank map was asked for.
bool SelectNumbersToDelete(Session& session) {
  Ui& ui = session.ui;
  for (;;) {
    int row = 0;
    int word_index = 0;
    KeyCode key = 0;
    const std::optional<std::string> word = SelectWord(ui, &row, &word_index, &key);
    if (!word) return false;
    if (key == kKeyEnter) {
      if (MapReachable(session)) return true;
      ShowAlert(ui, kNoMaps);
      continue;
    }
    if (key != kKeyDel) continue;
    if (session.buffer.Count() == 1) {
      session.buffer.Clear();
      return false;
    }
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

void DeleteDialog(Session& session) {
  Ui& ui = session.ui;
  const int count = session.buffer.Count();
  if (count == 0) {
    ShowAlert(ui, kEmptyBuffer);
    return;
  }
  if (count >= kDeleteDialogLimit) {
    ShowAlert(ui, kMoreThanOneScreen);
    return;
  }
  if (count == 1) {
    session.buffer.Clear();
    return;
  }
  int top = 13;
  int bottom = 13 + (count - 1) / kNumbersPerRow;
  while (top > 2 && bottom > 22) {
    --top;
    --bottom;
  }
  OpenPanel(ui, 2, 78, top, bottom, 2, 14, " Esc - exit, Del - delete, Enter - for mapping",
            " Delete numbers from buffer ");
  WriteNumberList(ui.console, session.buffer);
  ui.console.GotoXY(1, 1);
  const bool mapping = SelectNumbersToDelete(session);
  CloseWindow(ui);
  if (mapping) RunBankMap(session);
}

}  // namespace

void ShowBufferWindow(Session& session) {
  Ui& ui = session.ui;
  const int count = session.buffer.Count();
  const int rows = std::min((count - 1) / kNumbersPerRow + 1, kShowBufferMaxRows);
  OpenTitledBox(ui, 2, 78, 2, rows + 2, 4, 11, " Buffer ");
  WriteNumberList(ui.console, session.buffer);
  ui.console.SetForeground(14);
  ui.console.Printf("\n\r In total: %d reference number(s)", count);
  ui.console.SetForeground(15);
  ui.console.Put("             Esc to exit...");
  while (WaitAtCursor(ui) != kKeyEsc) {
  }
  CloseWindow(ui);
}

void ShowBuffer(Session& session) {
  if (session.buffer.Empty()) {
    ShowAlert(session.ui, kEmptyBuffer);
    return;
  }
  ShowBufferWindow(session);
}

void ChangeBuffer(Session& session) {
  Ui& ui = session.ui;
  OpenTitledBox(ui, 15, 65, 6, 7, 0, 2, " Select Operation Type ");
  ui.console.Put(" Delete reference numbers from buffer\n\r Add reference numbers to buffer");
  ui.console.GotoXY(1, 1);
  int row = 1;
  KeyCode key = 0;
  std::optional<std::string> line;
  do {
    line = SelectLine(ui, &row, &key);
  } while (line && key != kKeyEnter);
  CloseWindow(ui);
  if (!line) return;
  if (row == 1) {
    DeleteDialog(session);
  } else {
    AddDialog(session);
  }
}

void ClearBuffer(Session& session) {
  session.buffer.Clear();
  ShowNotice(session.ui, " OK, continue..");
}

}  // namespace velmorandet
