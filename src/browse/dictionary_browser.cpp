#include "browse/dictionary_browser.h"

#include <algorithm>
#include <array>

#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "bank/field_tables.h"
#include "bank/text_expansion.h"
#include "buffer/buffer_operations.h"
#include "browse/reference_scan.h"
#include "ui/colours.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "base/ascii_fold.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kPageRows = 19;

struct TypeMenuLine {
  int row;
  FieldKind kind;
};
constexpr std::array<TypeMenuLine, 5> kTypeMenu = {{
    {1, kIndexNames},
    {2, kTitles},
    {3, kJournalReferences},
    {5, kAuthors},
    {6, kKeywords},
}};

struct DictionaryBrowser {
  Session& session;
  Ui& ui;
  FieldKind kind;
  DictionaryMode mode;

  // The reverse files and the dictionary are read for the browser's life (each in a view of its
  // own): the count column is shown when the reverse files are present.
  const ReverseFiles reverse;
  const DictionaryObjects dictionary;
  std::int32_t end = 0;      // H: the readable end of the dictionary index
  std::int32_t base = 1;     // the object just before row 1
  std::int32_t next = 1;     // the object most recently read
  int row = 0;               // rows drawn on this page
  std::string text;          // the text of object next, printable
};

void ReadNextText(DictionaryBrowser& d) {
  d.dictionary.TextOf(d.next, d.text);
  MakePrintable(d.text);
}

void DrawRow(DictionaryBrowser& d) {
  Console& console = d.ui.console;
  console.GotoXY(1, d.row);
  console.Printf(" %-68.68s", d.text.c_str());
  if (d.reverse.Present()) {
    console.Printf(" %5lld", static_cast<long long>(d.reverse.ReferenceCount(d.next, d.end)));
  }
}

// Draws objects after next until the page is full or the dictionary ends.
void DrawRest(DictionaryBrowser& d) {
  for (;;) {
    ++d.next;
    if (d.next >= d.end) {
      d.next = d.end;
      return;
    }
    ReadNextText(d);
    d.ui.console.GotoXY(1, 1);
    ++d.row;
    if (d.row > kPageRows) return;
    DrawRow(d);
  }
}

// base := the object before the key's place, the last page kept full.
void PositionOn(DictionaryBrowser& d, std::string_view key) {
  const std::int32_t found = d.dictionary.Find(key).position;
  d.base = found - 1;
  if (d.base > d.end - 20) d.base = d.end - 20;
  if (d.base < 2) d.base = 1;
}

void StartPageAtBase(DictionaryBrowser& d) {
  d.next = d.base;
  d.row = 0;
  DrawRest(d);
}

void AskStartText(DictionaryBrowser& d) {
  const WindowScope window(d.ui, 15, 65, 10, 10, kBrown, kLightGreen);
  if (!window.opened()) return;
  d.ui.console.Put(" Start dictionary context ->");
  std::string line;
  if (InputLine(d.ui, line) <= 0) {
    d.base = 1;
  } else {
    ToUpperAscii(line);
    PositionOn(d, line);
  }
}

void PageUp(DictionaryBrowser& d) {
  d.next -= 38;
  if (d.next < 2) d.next = 1;
  d.base = d.next;
  d.ui.console.ClearWindow();
  StartPageAtBase(d);
}

void PageDown(DictionaryBrowser& d) {
  if (d.next == d.end) return;
  d.ui.console.ClearWindow();
  d.row = 1;
  d.base = d.next - 1;
  if (d.next > d.end - kPageRows) {
    d.next = std::max(d.end - kPageRows, 2);
    d.base = d.next - 1;
    ReadNextText(d);
  }
  DrawRow(d);
  DrawRest(d);
}

void JumpToLetter(DictionaryBrowser& d, char letter) {
  PositionOn(d, UpperAscii(std::string_view(&letter, 1)));
  d.ui.console.ClearWindow();
  StartPageAtBase(d);
}

void SendToBuffer(DictionaryBrowser& d, std::int32_t object) {
  Session& session = d.session;
  const int count = ReferencesOfObject(session, object, d.kind, session.intermediate_buffer,
                                       kBufferCapacity);
  const int kept = std::clamp(count, 0, kListCapacity);
  MergeIntoBuffer(session, std::span<const std::int32_t>(session.intermediate_buffer.data(),
                                                         static_cast<std::size_t>(kept)));
  ShowNotice(d.ui, " OK, continue..");
}

// Rows of the page that show an object: the drawing loop counts one past a full page.
int RowsDrawn(const DictionaryBrowser& d) { return std::min(d.row, kPageRows); }

// Key wait: the ending key and the row it ended on, which may show no object (an empty
// dictionary).
KeyCode WaitForChoice(DictionaryBrowser& d, int* row, std::optional<std::string>* line) {
  *row = 0;
  KeyCode key = 0;
  *line = SelectLine(d.ui, row, &key);
  return line->has_value() ? key : kKeyEsc;
}

std::optional<std::string> RunBrowser(DictionaryBrowser& d, std::int32_t* object) {
  for (;;) {
    int row = 0;
    std::optional<std::string> line;
    const KeyCode key = WaitForChoice(d, &row, &line);
    const std::uint8_t ch = KeyChar(key);
    if (key == kKeyEsc) {
      if (d.mode == DictionaryMode::kPick && object != nullptr) *object = -1;
      return std::nullopt;
    } else if (key == kKeyEnter) {
      if (row < 1 || row > RowsDrawn(d)) continue;
      if (d.mode == DictionaryMode::kPick) {
        if (object != nullptr) *object = d.base + row;
        return line;
      }
      SendToBuffer(d, d.base + row);
    } else if (key == kKeyPgUp) {
      PageUp(d);
    } else if (key == kKeyPgDn) {
      PageDown(d);
    } else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      JumpToLetter(d, static_cast<char>(ch));
    }
  }
}

}  // namespace

void ShowDictionary(Session& session) {
  Ui& ui = session.ui;
  WindowScope menu(ui, 15, 65, 6, 12, kBlack, kGreen, " Select Dictionary Type ");
  if (!menu.opened()) return;
  ui.console.Put("  Indexes\n\r  Titles\n\r  Journals\n\r  \n\r  Authors\n\r  Keywords");
  ui.console.GotoXY(1, 1);
  for (;;) {
    const int row = SelectRowWithEnter(ui);
    if (row == 0) return;
    const auto line = std::find_if(kTypeMenu.begin(), kTypeMenu.end(),
                                   [row](const TypeMenuLine& l) { return l.row == row; });
    if (line == kTypeMenu.end()) continue;
    menu.Close();
    BrowseDictionary(session, line->kind, DictionaryMode::kToBuffer, nullptr);
    return;
  }
}

std::optional<std::string> BrowseDictionary(Session& session, FieldKind kind, DictionaryMode mode,
                                            std::int32_t* object) {
  Ui& ui = session.ui;
  const Bank& bank = session.bank.bank();
  if (!bank.FieldPresent(kind)) {
    ShowAlert(ui, kUnavailableField);
    return std::nullopt;
  }
  DictionaryBrowser d{session, ui, kind, mode, ReverseFiles(bank, kind), DictionaryObjects(bank, kind)};
  d.end = d.dictionary.End();

  const WindowScope panel(
      ui, 2, 78, 2, 20, kCyan, kBlack,
      mode == DictionaryMode::kPick
          ? " Esc - exit, PgUp & PgDn - pages, Letter Keys - jumps, Enter - take record"
          : " Esc - exit, PgUp & PgDn - pages, Letter Keys - jumps, Enter - to buffer",
      " Dictionary Content ");
  if (!panel.opened()) return std::nullopt;
  AskStartText(d);
  StartPageAtBase(d);
  return RunBrowser(d, object);
}

}  // namespace velmorandet
