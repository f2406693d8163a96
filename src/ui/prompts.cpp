#include "ui/prompts.h"

#include <algorithm>
#include <cstdint>

#include "base/ascii_fold.h"
#include "ui/input_loop.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

// Message windows: row 15 from column 15, as wide as the text plus three cells.
constexpr int kMessageLeft = 15;
constexpr int kMessageRow = 15;
constexpr int kMessageExtraWidth = 17;
constexpr int kAlertBackground = 0;
constexpr int kAlertForeground = 128 + 12;  // blinking light red
constexpr int kNoticeBackground = 2;
constexpr int kNoticeForeground = 14;

// The pause box under a full window of paged text.
constexpr int kPauseBoxWidth = 20;
constexpr int kPauseBackground = 4;
constexpr int kPauseForeground = 7;
constexpr std::string_view kPauseQuestion = "Continue?(Esc/Enter)";

bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ---- Message windows ----

// Polls for a key or button until limit_ms have passed; a key or button found is consumed.
void WaitForDismissal(Ui& ui, int limit_ms) {
  Clock& clock = ui.clock;
  const std::int64_t start = clock.NowMs();
  for (;;) {
    if (PeekEvent(ui) != 0) {
      // A button's report is already taken; a key is taken now.
      if (ui.last_pointer_key == 0) TakeKey(ui);
      return;
    }
    const std::int64_t left_ms = limit_ms - (clock.NowMs() - start);
    if (left_ms <= 0) return;
    PresentScreen(ui);
    ui.terminal.WaitForInput(static_cast<int>(left_ms));
    if (clock.NowMs() - start >= limit_ms) return;
  }
}

void ShowMessage(Ui& ui, std::string_view text, std::string_view ending, int background,
                 int foreground, int limit_ms) {
  const int right =
      static_cast<int>(std::min<std::size_t>(text.size(), kScreenWidth)) + kMessageExtraWidth;
  const WindowScope window(ui, kMessageLeft, right, kMessageRow, kMessageRow, background,
                           foreground);
  if (!window.opened()) return;
  ui.console.PutChar(' ');
  ui.console.Put(text);
  ui.console.Put(ending);
  PresentScreen(ui);
  WaitForDismissal(ui, limit_ms);
}

// ---- Line editor ----

// The text being edited on one row of the current text window: its characters occupy the cells
// from first_column on, the cursor stands on the cell of character p.
class LineEditor {
 public:
  LineEditor(Ui& ui, int n, std::string& text)
      : console_(ui.console), text_(text), row_(console_.WhereY()) {
    n = std::clamp(n, 0, static_cast<int>(text_.size()));
    text_.resize(static_cast<std::size_t>(n));
    p_ = n;
    first_column_ = console_.WhereX() - n;
  }

  int Length() const { return static_cast<int>(text_.size()); }

  void Left() {
    if (p_ == 0) return;
    --p_;
    PlaceCursor();
  }
  void Right() {
    if (p_ == Length()) return;
    ++p_;
    PlaceCursor();
  }
  void Backspace() {
    if (p_ == 0) return;
    Left();
    Delete();
  }
  void Delete() {
    if (p_ == Length()) return;
    // The cells after the cursor, with the blank after the text, move one cell left.
    ShiftCells(CursorColumn() + 1, CursorColumn() + Length() - p_, -1);
    text_.erase(static_cast<std::size_t>(p_), 1);
    PlaceCursor();
  }
  // False, with nothing typed, when the line is full.
  bool Type(std::uint8_t ch) {
    if (!HasRoom()) return false;
    if (p_ < Length()) ShiftCells(CursorColumn(), CursorColumn() + Length() - p_ - 1, +1);
    PlaceCursor();
    console_.PutChar(ch);
    text_.insert(text_.begin() + p_, static_cast<char>(ch));
    ++p_;
    PlaceCursor();
    return true;
  }

 private:
  int CursorColumn() const { return first_column_ + p_; }
  void PlaceCursor() { console_.GotoXY(CursorColumn(), row_); }

  // Room for one more character: the line holds kLineCapacity, and the text must end before the
  // window's last column so that the cursor after it stays on the row.
  bool HasRoom() const {
    return Length() < kLineCapacity && first_column_ + Length() < console_.WindowWidth();
  }

  // Moves the cells of window columns first..last of the row by delta (+1 or -1), within the
  // window.
  void ShiftCells(int first, int last, int delta) {
    const int width = console_.WindowWidth();
    first = std::max(first, 1);
    last = std::min(last, width - std::max(delta, 0));
    if (last < first || first + delta < 1) return;
    const int y = console_.WindowTop() + row_ - 1;
    const int x = console_.WindowLeft() - 1;
    console_.CopyRect(x + first, y, x + last, y, x + first + delta, y);
  }

  Console& console_;
  std::string& text_;
  int row_;
  int p_ = 0;
  int first_column_ = 1;
};

// ---- Paged text ----

// The length of the next line piece of rest for a line of width characters, or 0 when the rest
// starts with a word longer than the line.
std::size_t NextPieceLength(std::string_view rest, std::size_t width) {
  if (rest.size() <= width) return rest.size();
  std::size_t at = width;
  while (at > 0 && IsAsciiAlnum(rest[at])) --at;
  return at == 0 ? 0 : at + 1;
}

// Asks under the full window whether to go on; true on Enter, false on Esc.
bool AskToContinue(Ui& ui, const ScreenRect& area) {
  const WindowScope box(ui, area.right - kPauseBoxWidth, area.right, area.bottom + 2,
                        area.bottom + 2, kPauseBackground, kPauseForeground);
  if (!box.opened()) return true;
  ui.console.Put(kPauseQuestion);
  KeyCode key = 0;
  do {
    key = WaitEvent(ui, ui.console.WhereX(), ui.console.WhereY());
  } while (key != kKeyEsc && key != kKeyEnter);
  return key == kKeyEnter;
}

}  // namespace

void ShowAlert(Ui& ui, std::string_view text) {
  ShowMessage(ui, text, "\r", kAlertBackground, kAlertForeground, kAlertMs);
}

void ShowNotice(Ui& ui, std::string_view text) {
  ShowMessage(ui, text, "", kNoticeBackground, kNoticeForeground, kNoticeMs);
}

void PageText(Ui& ui, int indent, int limit, std::string_view text) {
  Console& console = ui.console;
  const ScreenRect area = TopWindowArea(ui);
  const int height = area.bottom - area.top + 1;
  int y = console.WhereY();
  const int last = height - 2;
  int rows_left = last - y;
  const int width = std::min(limit - indent, area.right - area.left - indent);
  std::string_view rest = text;
  while (!rest.empty() && width > 0) {
    SetTextMargin(ui, indent);
    console.GotoXY(3, y);
    const std::size_t length = NextPieceLength(rest, static_cast<std::size_t>(width));
    if (length == 0) break;
    const std::string_view piece = rest.substr(0, length);
    rest.remove_prefix(length);
    console.Put(piece);
    if (piece.find('\n') == std::string_view::npos) console.Put("\n\r");
    y = console.WhereY();
    if (rows_left > 0 || y < last) {
      --rows_left;
      continue;
    }
    // The pause box is a window of its own: the margin is taken off while it is open.
    ResetTextMargin(ui);
    if (!AskToContinue(ui, area)) break;
    rows_left = last - 3;
  }
  ResetTextMargin(ui);
  console.GotoXY(1, y);
  FitPointerToWindow(ui);
}

int AskYesNo(Ui& ui, char* answer) {
  char scratch = 0;
  char& cell = answer != nullptr ? *answer : scratch;
  ui.console.Put("(y/n)->");
  for (;;) {
    const KeyCode key = WaitKey(ui);
    if (key == kKeyEsc) return -1;
    cell = FoldLetter(static_cast<char>(KeyChar(key)));
    if (cell == 'Y' || cell == 'N') {
      ui.console.PutChar(static_cast<std::uint8_t>(cell));
      ui.console.Put("\n\r");
      return key;
    }
  }
}

int EditLine(Ui& ui, int n, std::string& buffer) {
  ui.console.ClearToEndOfLine();
  LineEditor editor(ui, n, buffer);
  for (;;) {
    const KeyCode key = WaitKey(ui);
    switch (key) {
      case kKeyEnter:
        return editor.Length();
      case kKeyEsc:
        return -1;
      case kKeyLeft:
        editor.Left();
        break;
      case kKeyRight:
        editor.Right();
        break;
      case kKeyBackspace:
        editor.Backspace();
        break;
      case kKeyDel:
        editor.Delete();
        break;
      default:
        // Keys without a character (function and cursor keys) and control characters type
        // nothing.
        // A character the full line refuses rings the bell, so that it is not lost unnoticed.
        if (KeyChar(key) >= 32 && !editor.Type(KeyChar(key))) ui.terminal.Bell();
        break;
    }
  }
}

int InputLine(Ui& ui, std::string& buffer) {
  buffer.clear();
  return EditLine(ui, 0, buffer);
}

int InputWithProposal(Ui& ui, std::string_view proposal, std::string& buffer) {
  Console& console = ui.console;
  const int column = console.WhereX();
  const int row = console.WhereY();
  proposal = proposal.substr(0, kLineCapacity);
  buffer.assign(proposal);
  if (!proposal.empty()) {
    console.PutChar(' ');
    console.Put(proposal);
  }
  KeyCode key = PeekEvent(ui);
  while (key == 0) {
    PresentScreen(ui);
    ui.terminal.WaitForInput(-1);
    key = PeekEvent(ui);
  }
  const bool left_button = ui.pointer.present && (ui.pointer.buttons & 1) != 0;
  if (key != kKeyLeft && key != kKeyBackspace && key != kKeyEnter && !left_button) {
    console.GotoXY(column, row);
    console.ClearToEndOfLine();
    console.PutChar(' ');
    buffer.clear();
  }
  return EditLine(ui, static_cast<int>(buffer.size()), buffer);
}

}  // namespace velmorandet
