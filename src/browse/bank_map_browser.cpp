#include "browse/bank_map_browser.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bank/conversion.h"
#include "bank/field_kind.h"
#include "bank/bank_map.h"
#include "bank/slot_scope.h"
#include "bank/text_expansion.h"
#include "browse/reference_display.h"
#include "buffer/buffer_operations.h"
#include "ui/colours.h"
#include "ui/pointer.h"
#include "ui/prompts.h"
#include "ui/selector.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kMapRows = kMapPageCells / kMapRowCells;  // 15
constexpr std::uint8_t kTenthCellAttr = 0x02;           // green on black
constexpr std::uint8_t kPlainCellAttr = 0x03;           // cyan on black
constexpr std::uint8_t kBufferedCellAttr = 0x1E;        // yellow on blue
constexpr std::uint8_t kAbsentCellChar = '-';

constexpr std::size_t kRowNumberField = 7;  // outer window columns left of the map frame
constexpr int kInfoTextColumn = 15;
constexpr int kNumberColumn = 60;
constexpr std::size_t kAuthorsShown = 40;
constexpr std::size_t kLineTextShown = 50;

// What the information lines show now, so that a line is rebuilt only when its TextPointers
// change. Empty (nullopt) when nothing is remembered.
struct InfoMemory {
  std::optional<std::int32_t> number;
  std::optional<std::vector<std::int32_t>> authors;  // the first three author TextPointers
  std::optional<std::int32_t> title;
  std::optional<std::int32_t> source;
};

struct MapBrowser {
  BrowseSession& session;
  Ui& ui;
  std::span<std::int32_t> out;
  int room = 0;
  int added = 0;

  int page_count = 1;
  int loaded_page = -1;  // none
  int outer_level = 0;
  ScreenRect map_area;
  std::uint8_t map_attr = 0;

  int x = 1, y = 1, page = 0;  // cursor: column, row, page
  std::int64_t refresh_time = 0;
  InfoMemory memory;
  std::optional<WindowScope> help_window;  // the outer window, with the keys' help
  std::optional<WindowScope> map_window;

  int CellNumber() const { return (y - 1) * kMapRowCells + x; }
  std::int32_t Reference() const { return kMapPageCells * page + CellNumber(); }
  bool LastPage() const { return page >= page_count - 1; }
};

// ---- Map page ------------------------------------------------------------------------------

// Reads page p of the map file into the page buffer; cells the file does not hold show '-'.
void LoadPage(MapBrowser& b, int p) {
  std::vector<std::uint8_t>& buffer = b.session.map.page_buffer;
  buffer.resize(kMapPageBytes);
  for (int i = b.session.map.file.ReadPage(p, buffer); i < kMapPageCells; ++i) {
    buffer[2 * i] = kAbsentCellChar;
    buffer[2 * i + 1] = kPlainCellAttr;
  }
  b.loaded_page = p;
}

std::uint8_t CellChar(const MapBrowser& b, int k) { return b.session.map.page_buffer[2 * (k - 1)]; }

int CellColumn(int k) { return k - kMapRowCells * ((k - 1) / kMapRowCells); }
int CellRow(int k) { return (k - 1) / kMapRowCells + 1; }

void PutMapCell(MapBrowser& b, int k, std::uint8_t attr) {
  b.ui.console.SetCell(b.map_area.left + CellColumn(k) - 1, b.map_area.top + CellRow(k) - 1,
                       {CellChar(b, k), attr});
}

std::int64_t RowFirstReference(int p, int row) {
  return static_cast<std::int64_t>(kMapPageCells) * p + kMapRowCells * (row - 1) + 1;
}

// The row numbers stand in the outer window's columns 1 to 7, left of the map frame. The
// numbers of a page are right-aligned in columns 1 to 6 while its largest fits there (for
// numbers of up to five digits this is " %5ld"), otherwise in all seven; the outer window has
// no column left of its first, so a number of more than seven digits shows its last seven.
// The whole field is written every time, so a shorter number leaves nothing of a longer one.
std::string RowNumberText(std::int64_t n, std::size_t width) {
  std::string text = Format("%*lld", static_cast<int>(width), static_cast<long long>(n));
  if (text.size() > width) text.erase(0, text.size() - width);
  text.resize(kRowNumberField, ' ');
  return text;
}

void WriteRowNumbers(MapBrowser& b, int p) {
  Console& console = b.ui.console;
  const std::size_t widest =
      Format("%lld", static_cast<long long>(RowFirstReference(p, kMapRows))).size();
  const std::size_t width = widest < kRowNumberField ? kRowNumberField - 1 : kRowNumberField;
  SelectWindow(b.ui, b.outer_level);
  console.SetForeground(kCyan);
  for (int i = 1; i <= kMapRows; ++i) {
    console.GotoXY(1, 7 + i);
    console.Put(RowNumberText(RowFirstReference(p, i), width));
  }
  ReturnToTopWindow(b.ui);
}

void DrawPage(MapBrowser& b, int p) {
  if (p != b.loaded_page) LoadPage(b, p);
  WriteRowNumbers(b, p);

  const std::vector<std::uint8_t>& buffer = b.session.map.page_buffer;
  std::vector<Cell> cells(kMapPageCells);
  for (int i = 0; i < kMapPageCells; ++i) cells[i] = {buffer[2 * i], buffer[2 * i + 1]};
  b.ui.console.WriteRect(b.map_area.left, b.map_area.top, b.map_area.left + kMapRowCells - 1,
                         b.map_area.top + kMapRows - 1, cells.data());

  for (int k = 10; k <= kMapPageCells; k += 10) PutMapCell(b, k, kTenthCellAttr);
  const std::int64_t first = static_cast<std::int64_t>(kMapPageCells) * p;
  for (std::int32_t n : b.session.buffer.Entries()) {
    if (n > first && n <= first + kMapPageCells) {
      PutMapCell(b, static_cast<int>(n - first), kBufferedCellAttr);
    }
  }
  b.ui.console.SetAttr(b.map_attr);
}

// ---- Information lines ---------------------------------------------------------------------

// Expands values of one field (file set 2 open for the work) until done() says that enough text
// has been gathered.
template <typename Done>
std::string JoinedFieldText(BankView& view, FieldKind kind, std::span<const std::int32_t> pointers,
                            Done done) {
  SlotScope slots(view);
  slots.FileSet(2, kind);
  std::string text;
  std::string value;
  for (std::int32_t pointer : pointers) {
    if (done(text)) break;
    ExpandText(view, kind, value, pointer);
    if (value.empty()) continue;
    if (!text.empty()) text += "; ";
    text += value;
  }
  MakePrintable(text);
  return text;
}

std::string Shortened(std::string text, std::size_t limit) {
  if (text.size() >= limit) text = text.substr(0, limit) + "...";
  return text;
}

void ClearInfoText(Console& console, int row) {
  console.GotoXY(kInfoTextColumn, row);
  console.ClearToEndOfLine();
}

void RefreshAuthors(MapBrowser& b, std::int32_t n) {
  Console& console = b.ui.console;
  std::array<std::int32_t, kListCapacity> list{};
  const int count = n >= 2 ? FieldValuesOfReference(b.session.bank, n, list, kAuthors) : 0;
  if (count <= 0) {
    ClearInfoText(console, 1);
    b.memory.authors.reset();
    return;
  }
  std::vector<std::int32_t> first(list.begin(), list.begin() + std::min(count, 3));
  if (b.memory.authors == first) return;
  b.memory.authors = first;
  ClearInfoText(console, 1);
  const std::string text = JoinedFieldText(
      b.session.bank, kAuthors, std::span<const std::int32_t>(list.data(), count),
      [](const std::string& so_far) { return so_far.size() > kAuthorsShown; });
  console.Printf(" %s", Shortened(text, kAuthorsShown).c_str());
}

// Row 2 (title) or row 3 (journal reference): one value, rebuilt when its pointer changes.
void RefreshSingleValue(MapBrowser& b, std::int32_t n, FieldKind kind, int row,
                        std::optional<std::int32_t>& remembered) {
  Console& console = b.ui.console;
  std::array<std::int32_t, 1> list{};
  const int count = n >= 2 ? FieldValuesOfReference(b.session.bank, n, list, kind) : 0;
  if (count <= 0) {
    ClearInfoText(console, row);
    remembered.reset();
    return;
  }
  if (remembered == list[0]) return;
  remembered = list[0];
  ClearInfoText(console, row);
  const std::string text =
      JoinedFieldText(b.session.bank, kind, list, [](const std::string&) { return false; });
  if (!text.empty()) console.Printf(" %s", Shortened(text, kLineTextShown).c_str());
}

void WriteInfoLines(MapBrowser& b, std::int32_t n) {
  Console& console = b.ui.console;
  if (!b.memory.number) {
    console.SetForeground(kBlack);
    static constexpr const char* kLabels[] = {" Author(s) ", " Title     ", " Source    "};
    for (int row = 1; row <= 3; ++row) {
      console.GotoXY(1, row);
      console.ClearToEndOfLine();
      console.Put(kLabels[row - 1]);
    }
    if (n < 2) return;
  }
  if (b.memory.number == n) return;
  b.memory.number = n;
  console.SetForeground(kWhite);
  RefreshAuthors(b, n);
  console.GotoXY(kNumberColumn, 1);
  console.ClearToEndOfLine();
  console.SetForeground(kYellow);
  console.Printf("%5ld", static_cast<long>(n));
  console.SetForeground(kWhite);
  RefreshSingleValue(b, n, kTitles, 2, b.memory.title);
  RefreshSingleValue(b, n, kJournalReferences, 3, b.memory.source);
}

void RefreshInfoLines(MapBrowser& b) {
  Console& console = b.ui.console;
  SelectWindow(b.ui, b.outer_level);
  console.SetBackground(kCyan);
  WriteInfoLines(b, b.Reference());
  console.SetBackground(kBrown);
  console.SetForeground(kCyan);
  ReturnToTopWindow(b.ui);
}

// ---- Cursor and pointer --------------------------------------------------------------------

void PlacePointer(MapBrowser& b) {
  MovePointer(b.ui, (b.map_area.left + b.x - 2) * 8, (b.map_area.top + b.y - 2) * 8);
  ShowPointer(b.ui);
}

// Waits for the next KeyCode; while the user rests, refreshes the information lines at most
// once per clock second, sleeping in the terminal in between.
KeyCode NextKey(MapBrowser& b) {
  b.ui.console.GotoXY(b.x, b.y);
  PlacePointer(b);
  KeyCode key = 0;
  while ((key = PollEvent(b.ui, b.x, b.y)) == 0) {
    if (b.ui.clock.NowSeconds() - b.refresh_time >= 1) {
      HidePointer(b.ui);
      RefreshInfoLines(b);
      b.refresh_time = b.ui.clock.NowSeconds();
      b.ui.console.GotoXY(b.x, b.y);
      PlacePointer(b);
    }
    PresentScreen(b.ui);
    const std::int64_t next_refresh_ms = (b.refresh_time + 1) * 1000;
    const std::int64_t wait_ms = std::max<std::int64_t>(next_refresh_ms - b.ui.clock.NowMs(), 1);
    b.ui.terminal.WaitForInput(static_cast<int>(std::min<std::int64_t>(wait_ms, 1000)));
  }
  // A keyboard key is left queued by the poll and taken now; a key the pointer made has been
  // taken already, and asking the pointer again would count one step of its walk twice.
  if (b.ui.last_pointer_key == 0) key = WaitEvent(b.ui, b.x, b.y);
  HidePointer(b.ui);
  return key;
}

// ---- Moves ---------------------------------------------------------------------------------

void PageDown(MapBrowser& b) {
  if (b.LastPage()) return;
  ++b.page;
  DrawPage(b, b.page);
}

void PageUp(MapBrowser& b) {
  if (b.page == 0) return;
  --b.page;
  DrawPage(b, b.page);
}

void MoveUp(MapBrowser& b) {
  if (b.y > 1) {
    --b.y;
  } else if (b.page > 0) {
    b.y = kMapRows;
    PageUp(b);
  }
}

void MoveDown(MapBrowser& b) {
  if (b.y < kMapRows) {
    ++b.y;
  } else if (!b.LastPage()) {
    b.y = 1;
    PageDown(b);
  }
}

void MoveLeft(MapBrowser& b) {
  if (b.x > 1) {
    --b.x;
  } else {
    b.x = kMapRowCells;
    MoveUp(b);
  }
}

void MoveRight(MapBrowser& b) {
  if (b.x < kMapRowCells) {
    ++b.x;
  } else {
    b.x = 1;
    MoveDown(b);
  }
}

// After Ins or Del: one cell on; from the page's last cell to the next page's first. The last
// cell of the last page keeps the cursor.
void StepOn(MapBrowser& b) {
  if (b.CellNumber() == kMapPageCells) {
    if (b.LastPage()) return;
    b.x = b.y = 1;
    ++b.page;
    DrawPage(b, b.page);
    return;
  }
  if (b.x < kMapRowCells) {
    ++b.x;
  } else {
    b.x = 1;
    ++b.y;
  }
}

void GoHome(MapBrowser& b) {
  if (b.page == 0 && b.x == 1 && b.y == 1) return;
  b.page = 0;
  b.x = b.y = 1;
  DrawPage(b, 0);
}

void GoEnd(MapBrowser& b) {
  if (b.LastPage()) return;
  b.page = b.page_count - 1;
  b.x = b.y = 1;
  DrawPage(b, b.page);
}

void GoToNextBuffered(MapBrowser& b) {
  const ReferenceBuffer& buffer = b.session.buffer;
  if (buffer.Empty()) {
    ShowAlert(b.ui, " Buffer is empty! ");
    return;
  }
  const std::int32_t n = b.Reference();
  const std::int64_t map_end = static_cast<std::int64_t>(kMapPageCells) * b.page_count;
  std::optional<std::int32_t> next, smallest;
  for (std::int32_t t : buffer.Entries()) {
    if (t < 1 || t > map_end) continue;  // not a cell of this map
    if (!smallest || t < *smallest) smallest = t;
    if (t > n && (!next || t < *next)) next = t;
  }
  if (!smallest) return;
  if (!next) {
    next = smallest;
    ShowAlert(b.ui, " No more, start from first! ");
  }
  const int p = (*next - 1) / kMapPageCells;
  if (p != b.page) {
    b.page = p;
    DrawPage(b, p);
  }
  const int k = *next - kMapPageCells * p;
  b.y = (k - 1) / kMapRowCells + 1;
  b.x = k - kMapRowCells * (b.y - 1);
}

// ---- Buffer keys ---------------------------------------------------------------------------

void ShowUnderCursor(MapBrowser& b) {
  RefreshInfoLines(b);
  b.refresh_time = b.ui.clock.NowSeconds();
  b.ui.console.SetAttr(b.map_attr);
  ShowReference(b.session, "", b.Reference());
  DrawPage(b, b.page);
}

void AddUnderCursor(MapBrowser& b) {
  const std::int32_t n = b.Reference();
  if (AddToBuffer(b.session, n) != 1) return;
  PutMapCell(b, b.CellNumber(), kBufferedCellAttr);
  --b.room;
  if (static_cast<std::size_t>(b.added) < b.out.size()) b.out[b.added] = n;
  ++b.added;
  StepOn(b);
}

void RemoveUnderCursor(MapBrowser& b) {
  const std::int32_t n = b.Reference();
  const int k = b.CellNumber();
  PutMapCell(b, k, k % 10 == 0 ? kTenthCellAttr : kPlainCellAttr);
  StepOn(b);
  b.session.buffer.Remove(n);
}

// Opens the two windows and draws the first page; false when a window could not be opened.
bool Open(MapBrowser& b) {
  Console& console = b.ui.console;
  b.refresh_time = b.ui.clock.NowSeconds();
  if (!b.out.empty()) b.out[0] = 0;

  if (!b.help_window.emplace(b.ui, 8, 76, 2, 24, kBrown, kYellow).opened()) return false;
  console.GotoXY(1, 4);
  struct HelpPiece {
    int colour;
    const char* text;
  };
  static constexpr HelpPiece kHelp[] = {
      {kYellow, " Coursor keys,PgDn,PgUp"},
      {kLightRed, " - posit on BANK INDEXES (first letters) MAP\n\r"},
      {kYellow, " Enter"},
      {kLightRed, " - show REF,"},
      {kYellow, " Ins"},
      {kLightRed, " - add to buffer,"},
      {kYellow, " Del"},
      {kLightRed, " - delete from buffer\n\r"},
      {kYellow, " F1"},
      {kLightRed, " - go to next buffer REF,"},
      {kYellow, " Esc"},
      {kLightRed, " - exit from mapping\n\r"},
  };
  for (const HelpPiece& piece : kHelp) {
    console.SetForeground(piece.colour);
    console.Put(piece.text);
  }

  if (!b.map_window.emplace(b.ui, 16, 75, 9, 23, kGreen, kBlack, " Bank MAP ").opened()) {
    return false;
  }
  b.outer_level = WindowDepth(b.ui) - 1;
  b.map_area = TopWindowArea(b.ui);
  b.map_attr = console.Attr();

  b.page = 0;
  DrawPage(b, 0);
  b.x = b.y = 1;
  return true;
}

void Close(MapBrowser& b) {
  b.map_window.reset();
  b.help_window.reset();
  b.memory = InfoMemory{};
}

}  // namespace

int BrowseBankMap(BrowseSession& session, std::span<std::int32_t> out, int room) {
  MapBrowser b{session, session.ui, out, room};
  b.page_count = std::max(session.map.page_count, 1);
  if (!Open(b)) {
    Close(b);
    return 0;
  }
  for (;;) {
    const KeyCode key = NextKey(b);
    switch (key) {
      case kKeyEsc:
        Close(b);
        return b.added;
      case kKeyHome:
        GoHome(b);
        break;
      case kKeyEnd:
        GoEnd(b);
        break;
      case kKeyPgDn:
        PageDown(b);
        break;
      case kKeyPgUp:
        PageUp(b);
        break;
      case kKeyLeft:
        MoveLeft(b);
        break;
      case kKeyRight:
        MoveRight(b);
        break;
      case kKeyUp:
        MoveUp(b);
        break;
      case kKeyDown:
        MoveDown(b);
        break;
      case kKeyEnter:
        ShowUnderCursor(b);
        break;
      case kKeyIns:
        if (b.room <= 0) {
          Close(b);
          return b.added;
        }
        AddUnderCursor(b);
        break;
      case kKeyDel:
        RemoveUnderCursor(b);
        break;
      case kKeyF1:
        GoToNextBuffered(b);
        break;
      default:
        break;
    }
  }
}

int BankMapPicker::Pick(std::span<std::int32_t> out, int room) {
  return BrowseBankMap(session_, out, room);
}

}  // namespace velmorandet
