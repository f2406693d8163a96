#include "browse/reference_display.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/text_expansion.h"
#include "browse/bank_map_browser.h"
#include "buffer/buffer_operations.h"
#include "ui/key_wait.h"
#include "io/print_file.h"
#include "ui/prompts.h"
#include "base/ascii_fold.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kLabelColour = 12;  // light red on blue, the reference window's own colours
constexpr int kPageIndent = 13;
constexpr int kPageLimit = 75;
constexpr std::size_t kLongLineCut = 61;

constexpr const char* kAbsent = "Such reference absent!";

// The rows after the index row, in display order.
struct FieldRow {
  FieldKind kind;
  const char* label;
  int colour;
  bool long_line_cut;
};
constexpr FieldRow kFieldRows[] = {
    {kTitles, " Title      ", 15, true},
    {kAuthors, " Author(s)  ", 11, false},
    {kJournalReferences, " Reference  ", 11, true},
    {kKeywords, " Keyword(s) ", 11, false},
};

// The expanded texts of the values of field `kind` of reference r, in the reference's order.
std::vector<std::string> FieldTexts(BrowseSession& session, std::int32_t r, FieldKind kind) {
  std::vector<std::int32_t> pointers(kListCapacity);
  return FieldValueTexts(session.bank, r, kind, pointers);
}

std::string Join(const std::vector<std::string>& texts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) joined += separator;
    joined += texts[i];
  }
  return joined;
}

// A text that PageText could not break within the first 62 columns is cut to 61 characters.
void CutLongLine(std::string& text) {
  if (text.size() <= kLongLineCut) return;
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos || blank > kLongLineCut) text.resize(kLongLineCut);
}

// True when reference r has a non-empty abstract, which is then in text.
bool ReadAbstract(BrowseSession& session, std::int32_t r, std::string& text) {
  text = ReferenceAbstract(session.bank, r);
  return !text.empty();
}

void WriteIndexRow(BrowseSession& session, std::int32_t r) {
  Console& console = session.ui.console;
  console.SetBackground(3);
  console.ClearToEndOfLine();
  if (session.bank.bank().FieldPresent(kIndexNames)) {
    const std::vector<std::string> names = FieldTexts(session, r, kIndexNames);
    console.SetForeground(10);
    console.Put(" Index -     ");
    console.SetForeground(14);
    console.Put(names.empty() ? std::string() : names.front());
    console.SetForeground(10);
    console.Put("     bank N ");
    console.SetForeground(14);
    console.Printf("%ld\n\r", static_cast<long>(r));
  }
  console.SetBackground(1);
  console.SetForeground(kLabelColour);
  console.GotoXY(1, 3);
}

void WriteFieldRow(BrowseSession& session, std::int32_t r, const FieldRow& row) {
  if (!session.bank.bank().FieldPresent(row.kind)) return;
  const std::vector<std::string> texts = FieldTexts(session, r, row.kind);
  if (texts.empty()) return;
  std::string text = Join(texts, "; ");
  if (row.long_line_cut) CutLongLine(text);
  Console& console = session.ui.console;
  console.Put(row.label);
  console.SetForeground(row.colour);
  PageText(session.ui, kPageIndent, kPageLimit, text);
  console.SetForeground(kLabelColour);
}

// Writes the abstract row; true when the reference has an abstract to show.
bool WriteAbstractRow(BrowseSession& session, std::int32_t r) {
  if (!session.bank.bank().FieldPresent(kAbstracts)) return false;
  std::string abstract;
  const bool present = ReadAbstract(session, r, abstract);
  session.ui.console.Put(present ? " Abstract:   Present (request by F1)\n\r"
                                 : " Abstract:   None\n\r");
  return present;
}

void AskToPrint(BrowseSession& session, std::int32_t r) {
  Ui& ui = session.ui;
  const WindowScope window(ui, 5, 76, 10, 10, 4, 14);
  if (!window.opened()) return;
  ui.console.Put(" Output reference information to file?");
  char answer = 0;
  if (AskYesNo(ui, &answer) != -1 && answer == 'Y') PrintReference(session, r);
}

// The reference window for a valid number r, from the caller's window.
void ShowReferenceWindow(BrowseSession& session, std::int32_t r) {
  Ui& ui = session.ui;
  ClearFrom(ui, 1, 1);
  const char* title =
      session.buffer.Contains(r) ? " BUFFER Reference Information " : " Reference Information ";
  const WindowScope panel(ui, 2, 78, 2, 22, 1, kLabelColour, " Esc - exit, F1 - abstract", title);
  if (!panel.opened()) return;
  WriteIndexRow(session, r);
  for (const FieldRow& row : kFieldRows) WriteFieldRow(session, r, row);
  const bool has_abstract = WriteAbstractRow(session, r);
  for (;;) {
    const KeyCode key = WaitAtCursor(ui);
    if (key == kKeyEsc || key == kKeyEnter) break;
    if (key != kKeyF1) continue;
    if (has_abstract) {
      ShowAbstract(session, r);
    } else {
      ShowAlert(ui, " None! ");
    }
  }
  if (session.print.open()) AskToPrint(session, r);
}

void ShowNumberedReference(BrowseSession& session, std::int32_t r) {
  if (!session.ValidReference(r)) {
    ShowAlert(session.ui, kAbsent);
    return;
  }
  ShowReferenceWindow(session, r);
}

// SHOW_OBJECT's dialogue: each step says where it leads.
enum class Next { kEnd, kMapping, kByIndexQuestion, kIndexPrompt, kNumberPrompt };

enum class Answer { kEsc, kMapping, kLine };

// Writes prompt into the prompt window and reads a line. An empty line is the mapping answer
// when a bank map is available; otherwise "No maps found!" and the prompt again.
Answer Ask(BrowseSession& session, std::string_view prompt, bool from_window_start, std::string& line) {
  Ui& ui = session.ui;
  for (;;) {
    if (from_window_start) ui.console.GotoXY(1, 1);
    ui.console.Put(prompt);
    if (from_window_start) ui.console.ClearToEndOfLine();
    line.clear();
    if (InputLine(ui, line) == -1) return Answer::kEsc;
    if (!line.empty()) return Answer::kLine;
    if (session.map.available) return Answer::kMapping;
    ShowAlert(ui, "No maps found!");
  }
}

Next StepThroughBuffer(BrowseSession& session) {
  for (int i = 1;;) {
    std::string line;
    const Answer answer = Ask(
        session, "\n\r Buffer reference? (Y/N, Enter for mapping, Esc-abort)->", false, line);
    if (answer == Answer::kEsc) return Next::kEnd;
    if (answer == Answer::kMapping) return Next::kMapping;
    if (UpperAscii(line.substr(0, 1)) == "N") return Next::kByIndexQuestion;
    ShowNumberedReference(session, session.buffer.At(i));
    if (++i > session.buffer.Count()) return Next::kEnd;
  }
}

Next AskByIndex(BrowseSession& session) {
  session.ui.console.Put("\n\r By index?");
  char answer = 0;
  if (AskYesNo(session.ui, &answer) != -1 && answer == 'Y') return Next::kIndexPrompt;
  return Next::kNumberPrompt;
}

Next AskIndexName(BrowseSession& session) {
  std::string line;
  const Answer answer =
      Ask(session, "\n\r Input SEQ index (Enter-mapping, ESC-abort)->", false, line);
  if (answer == Answer::kEsc) return Next::kEnd;
  if (answer == Answer::kMapping) return Next::kMapping;
  ToUpperAscii(line);
  ShowReference(session, line, 0);
  return Next::kEnd;
}

Next AskNumber(BrowseSession& session) {
  for (;;) {
    std::string line;
    const Answer answer =
        Ask(session, "\n\r Input reference number (Enter for mapping)->", true, line);
    if (answer == Answer::kEsc) return Next::kEnd;
    if (answer == Answer::kMapping) return Next::kMapping;
    std::int32_t n = 0;
    if (!ReadTypedNumber(line, &n)) continue;
    // A typed 0 is a number like any other, never an index-name lookup.
    ShowNumberedReference(session, n);
    return Next::kEnd;
  }
}

Next RunStep(BrowseSession& session, Next step) {
  switch (step) {
    case Next::kByIndexQuestion:
      return AskByIndex(session);
    case Next::kIndexPrompt:
      return AskIndexName(session);
    case Next::kNumberPrompt:
      return AskNumber(session);
    default:
      return Next::kEnd;
  }
}

}  // namespace

void ShowObject(BrowseSession& session) {
  Ui& ui = session.ui;
  WindowScope window(ui, 7, 72, 7, 7, 4, 10);
  if (!window.opened()) return;
  Next step = session.buffer.Empty() ? Next::kNumberPrompt : StepThroughBuffer(session);
  while (step != Next::kEnd && step != Next::kMapping) step = RunStep(session, step);
  window.Close();
  if (step == Next::kMapping) {
    BrowseBankMap(session, session.object_list, kListCapacity - session.buffer.Count());
  }
}

void ShowReference(BrowseSession& session, std::string_view text, std::int32_t number) {
  ShowNumberedReference(session,
                        number != 0 ? number : FindReferenceByIndex(session.bank.bank(), text));
}

void ShowAbstract(BrowseSession& session, std::int32_t number) {
  Ui& ui = session.ui;
  std::string text;
  if (!ReadAbstract(session, number, text)) return;
  const int top = std::max(2, 19 - static_cast<int>(text.size() / 60));
  const WindowScope panel(ui, 3, 77, top, 22, 0, 2, " Esc - exit", " Abstract window ");
  if (!panel.opened()) return;
  PageText(ui, 2, 72, text);
  while (WaitAtCursor(ui) != kKeyEsc) {
  }
}

}  // namespace velmorandet
