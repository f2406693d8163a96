/*
 * Opens, draws and closes framed text windows on a character console, one on top of another. The
 * three openers differ only in the spec they hand to OpenAnyWindow, which clamps the text area,
 * saves the cells about to be covered, draws the window and records its text state; CloseWindow
 * undoes this. They share ui.windows: depth is the level of the top window, state[n] and
 * saved_rect[n] belong to level n, and save_start[n - 1] is where the cells under window n begin
 * in save_area. InitWindows comes first, since it records level 0, the desktop under the lowest
 * window.
 */
#include "ui/window_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ui/colours.h"
#include "ui/pointer.h"
#include "ui/selector.h"

namespace velmorandet {
namespace {

constexpr std::uint8_t kShadeChar = 177;
constexpr std::uint8_t kShadowAttr = 8;  // dark grey on black
constexpr std::string_view kProductName = "Velmorandet";

// Character codes of code page 437. The left and right sides share one glyph, so six codes draw a
// whole frame.
struct FrameGlyphs {
  std::uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr FrameGlyphs kDoubleFrame = {201, 205, 187, 186, 200, 188};
constexpr FrameGlyphs kSingleFrame = {218, 196, 191, 179, 192, 217};

// kPlain has a double frame and nothing on it, kTitledBox a single frame with a title, and kPanel
// a double frame with a title plus two extra rows for a separator and a footer.
enum class WindowKind { kPlain, kTitledBox, kPanel };

// The openers fill this by position, so the order of the fields matters. The two string views are
// read only while the window is being opened.
struct WindowSpec {
  ScreenRect text;  // the text area, clamped to the screen
  int background = 0;
  int foreground = 0;
  WindowKind kind = WindowKind::kPlain;
  std::string_view footer;
  std::string_view title;
};

// Both ends of a ScreenRect are included: left equal to right is one column wide, and a width is
// right - left + 1.
void FillRect(Console& console, const ScreenRect& rect, std::uint8_t attr) {
  for (int y = rect.top; y <= rect.bottom; ++y) {
    for (int x = rect.left; x <= rect.right; ++x) console.SetCell(x, y, {' ', attr});
  }
}

// Keeps the character and changes only its colours, so text under a shadow stays readable.
void SetCellAttr(Console& console, int x, int y, std::uint8_t attr) {
  Cell cell = console.At(x, y);
  cell.attr = attr;
  console.SetCell(x, y, cell);
}

// Writes text into row y from column x on, cell by cell (never wraps or scrolls), at most
// max_length characters.
void WriteCells(Console& console, int x, int y, std::string_view text, int max_length,
                std::uint8_t attr) {
  const int length = std::min(static_cast<int>(text.size()), max_length);
  for (int i = 0; i < length; ++i) {
    console.SetCell(x + i, y, {static_cast<std::uint8_t>(text[i]), attr});
  }
}

// Larger frames get shorter pauses because they need more steps. The differences are one less than
// the cell counts: 21 columns grow in 10 steps of 4 ms, 41 in 20 steps of 2 ms and 80 in 40 steps
// of 1 ms, 40 ms each time.
int StepDelayMs(const ScreenRect& r) {
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width > 40 || height > 40) return 1;
  if (width > 20 || height > 20) return 2;
  return 4;
}

// Grows the frame rectangle from its centre, in brown when the window is to end black, each step
// shown before its pause, then fills it with blanks in the window's own colour.
void GrowFill(Ui& ui, const ScreenRect& frame, int background) {
  Console& console = ui.console;
  console.SetBackground(background != 0 ? background : kBrown);
  const int delay_ms = StepDelayMs(frame);
  ScreenRect current;
  // Starts as one cell in the middle, rounded down. For columns 1 to 80 that is 40, so the left
  // side arrives after 39 steps and the right after 40; each side therefore stops on its own and
  // the loop runs until the last one is there.
  current.left = current.right = (frame.left + frame.right) / 2;
  current.top = current.bottom = (frame.top + frame.bottom) / 2;
  while (current.left != frame.left || current.right != frame.right ||
         current.top != frame.top || current.bottom != frame.bottom) {
    if (current.left > frame.left) --current.left;
    if (current.right < frame.right) ++current.right;
    if (current.top > frame.top) --current.top;
    if (current.bottom < frame.bottom) ++current.bottom;
    FillRect(console, current, console.Attr());
    // Shown at once, outside the pace of PresentScreen: a step is no screen to wait on, and a
    // scan starting in the new window must still show its first state at once.
    ui.terminal.Present(console);
    ui.clock.SleepMs(delay_ms);
  }
  // OpenAnyWindow takes the frame's attribute from the console after this call, so the growing
  // colour must be gone by then.
  console.SetBackground(background);
  FillRect(console, frame, console.Attr());
}

// The shadow starts one row below the frame's top and two columns right of its left edge. The
// first loop also darkens the frame's own right column, so DrawFrame has to run afterwards. A side
// where saved reaches no further than the frame gets no shadow.
void DrawShadow(Console& console, const ScreenRect& frame, const ScreenRect& saved) {
  if (saved.right > frame.right) {
    for (int y = frame.top + 1; y <= frame.bottom; ++y) {
      for (int x = frame.right; x <= saved.right; ++x) SetCellAttr(console, x, y, kShadowAttr);
    }
  }
  if (saved.bottom > frame.bottom) {
    for (int x = frame.left + 2; x <= saved.right; ++x) {
      SetCellAttr(console, x, saved.bottom, kShadowAttr);
    }
  }
}

void DrawHorizontal(Console& console, int from, int to, int y, std::uint8_t ch,
                    std::uint8_t attr) {
  for (int x = from; x <= to; ++x) console.SetCell(x, y, {ch, attr});
}

void DrawVertical(Console& console, int x, int from, int to, std::uint8_t ch, std::uint8_t attr) {
  for (int y = from; y <= to; ++y) console.SetCell(x, y, {ch, attr});
}

// The frame sides that the screen leaves room for; a corner inside the text area is erased when
// the text area is cleared.
void DrawFrame(Console& console, const ScreenRect& frame, const ScreenRect& text,
               const FrameGlyphs& g, std::uint8_t attr) {
  // Needs no test, as both the bottom row and the right side end in this corner. It lies inside
  // the text area only when that area reaches the last column and the last row.
  console.SetCell(frame.right, frame.bottom, {g.bottom_right, attr});
  if (frame.top < text.top) {
    console.SetCell(frame.left, frame.top, {g.top_left, attr});
    DrawHorizontal(console, frame.left + 1, frame.right - 1, frame.top, g.horizontal, attr);
    console.SetCell(frame.right, frame.top, {g.top_right, attr});
  }
  if (frame.left < text.left) {
    DrawVertical(console, frame.left, frame.top + 1, frame.bottom - 1, g.vertical, attr);
  }
  if (frame.right > text.right) {
    DrawVertical(console, frame.right, frame.top + 1, frame.bottom - 1, g.vertical, attr);
  }
  if (frame.bottom > text.bottom) {
    console.SetCell(frame.left, frame.bottom, {g.bottom_left, attr});
    DrawHorizontal(console, frame.left + 1, frame.right - 1, frame.bottom, g.horizontal, attr);
  }
}

// The panel's separator row and footer row above its bottom frame row.
void DrawPanelFooter(Console& console, const ScreenRect& frame, const ScreenRect& text,
                     std::string_view footer, std::uint8_t attr) {
  // With room below, text ending in row 20 puts the separator in 21, the footer in 22 and the
  // frame's bottom in 23. On 25 rows, text ending in row 23 has its frame cut off at 25, the
  // separator would fall on row 23 itself, and both rows are left out.
  if (frame.bottom - 2 <= text.bottom) return;
  DrawHorizontal(console, frame.left + 1, frame.right - 1, frame.bottom - 2,
                 kDoubleFrame.horizontal, attr);
  const std::uint8_t bright = attr | 0x08;
  WriteCells(console, frame.left + 1, frame.bottom - 1, footer, frame.right - frame.left - 1,
             bright);
}

// The title, centred in the top frame row, only when there is one and it is narrower than the
// frame.
void DrawTitle(Console& console, const ScreenRect& frame, const ScreenRect& text,
               std::string_view title, std::uint8_t attr) {
  if (frame.top >= text.top || title.empty()) return;
  const int frame_width = frame.right - frame.left + 1;
  const int length = static_cast<int>(title.size());
  if (length >= frame_width) return;
  // For a frame 30 wide and a title of 10 this gives 15 - 5 - 2 = 8, so seven cells of the frame
  // stay visible to the left and thirteen to the right. The minimum of 2 keeps the top left
  // corner.
  const int frame_column = std::max(frame_width / 2 - length / 2 - 2, 2);
  const int x = frame.left + frame_column - 1;
  WriteCells(console, x, frame.top, title, frame.right - x + 1, attr | 0x08);
}

// Lets a window open even when the area was not obtained beforehand. An area of the right size is
// left alone, because it may hold the cells under open windows.
void EnsureSaveArea(WindowStack& windows) {
  if (windows.save_area.size() == static_cast<std::size_t>(kSaveAreaBytes)) return;
  windows.save_area.assign(kSaveAreaBytes, 0);
  windows.save_start[0] = 0;
}

// Cell copies straight into the save area: opening a window allocates nothing.
void SaveCells(Ui& ui, const ScreenRect& rect, int offset) {
  std::uint8_t* out = ui.windows.save_area.data() + offset;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    for (int x = rect.left; x <= rect.right; ++x) {
      const Cell cell = ui.console.At(x, y);
      *out++ = cell.ch;
      *out++ = cell.attr;
    }
  }
}

// Must visit the cells in the same order as SaveCells, row by row with the character before its
// attribute, since the save area holds no positions.
void RestoreCells(Ui& ui, const ScreenRect& rect, int offset) {
  const std::uint8_t* in = ui.windows.save_area.data() + offset;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    for (int x = rect.left; x <= rect.right; ++x) {
      ui.console.SetCell(x, y, {in[0], in[1]});
      in += 2;
    }
  }
}

// Every return of 0 comes before the depth, the text state or the screen is touched, so a caller
// can go on with its old window after a failure.
int OpenAnyWindow(Ui& ui, WindowSpec spec) {
  WindowStack& windows = ui.windows;
  Console& console = ui.console;
  const int width = console.Width();
  const int height = console.Height();
  if (windows.depth >= kMaxWindows) return 0;

  ScreenRect& text = spec.text;
  text.left = std::max(text.left, 1);
  text.top = std::max(text.top, 1);
  text.right = std::min(text.right, width);
  text.bottom = std::min(text.bottom, height);
  // Reached with an empty area when the edges were reversed or the whole area lay off the screen;
  // a partly visible area has only been trimmed.
  if (text.right < text.left || text.bottom < text.top) return 0;

  ScreenRect frame;
  frame.left = std::max(text.left - 1, 1);
  frame.right = std::min(text.right + 1, width);
  frame.top = std::max(text.top - 1, 1);
  const int below = spec.kind == WindowKind::kPanel ? 3 : 1;
  frame.bottom = text.bottom >= height ? height : std::min(text.bottom + below, height);

  ScreenRect saved = frame;
  // The shadow takes two columns and one row where the screen has them. Text in columns 10 to 20
  // and rows 5 to 8 of a plain window has its frame at 9 to 21 and 4 to 9, and saves 9 to 23 and 4
  // to 10: 15 x 7 cells, 210 bytes.
  saved.right = frame.right + 2 <= width ? frame.right + 2 : width;
  saved.bottom = frame.bottom < height ? frame.bottom + 1 : height;

  EnsureSaveArea(windows);
  const int start = windows.save_start[windows.depth];
  const int bytes = 2 * (saved.right - saved.left + 1) * (saved.bottom - saved.top + 1);
  // A full 80 x 25 screen takes 4000 bytes, so ten such windows fill the area long before the
  // limit on depth is met.
  if (start + bytes > kSaveAreaBytes) return 0;
  windows.save_start[windows.depth + 1] = start + bytes;

  // Goes into the slot of the window being covered, with its cursor and colours as they are now;
  // CloseWindow reads it back from there. From the next line on, depth means the new window.
  windows.state[windows.depth] = console.State();
  ++windows.depth;
  SaveCells(ui, saved, start);

  // When both colours are 0 the current foreground stays in use, while GrowFill still makes the
  // background black.
  if (spec.background != 0 || spec.foreground != 0) {
    console.SetBackground(spec.background);
    console.SetForeground(spec.foreground);
  }
  GrowFill(ui, frame, spec.background);
  DrawShadow(console, frame, saved);
  const std::uint8_t attr = console.Attr();
  DrawFrame(console, frame, text, spec.kind == WindowKind::kTitledBox ? kSingleFrame : kDoubleFrame,
            attr);
  if (spec.kind == WindowKind::kPanel) DrawPanelFooter(console, frame, text, spec.footer, attr);
  if (spec.kind != WindowKind::kPlain) DrawTitle(console, frame, text, spec.title, attr);

  windows.saved_rect[windows.depth] = saved;
  console.SetWindow(text.left, text.top, text.right, text.bottom);
  // Also wipes any part of the frame that fell inside the text area. The state is recorded after
  // this, so that it holds the cleared window.
  console.ClearWindow();
  windows.state[windows.depth] = console.State();
  FitPointerToWindow(ui);
  return 1;
}

}  // namespace

// Starts again from an empty stack: windows still recorded as open are forgotten, not closed.
int InitWindows(Ui& ui) {
  WindowStack& windows = ui.windows;
  try {
    windows.save_area.assign(kSaveAreaBytes, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  windows.save_start[0] = 0;
  windows.depth = 0;
  windows.selected = 0;

  Console& console = ui.console;
  const int width = console.Width();
  const int height = console.Height();
  console.SetWindow(1, 1, width, height);
  console.SetBackground(0);
  console.ClearWindow();
  console.SetForeground(kLightGrey);
  // Only the first row is painted cell by cell; the loop after it copies that row to all the
  // others.
  for (int x = 1; x <= width; ++x) console.SetCell(x, 1, {kShadeChar, console.Attr()});
  for (int y = 2; y <= height; ++y) console.CopyRect(1, 1, width, 1, 1, y);
  // On 80 columns the eleven letters take columns 68 to 78, clear of the screen's last cell.
  console.GotoXY(width - 12, height);
  console.SetForeground(kDarkGrey);
  console.Put(kProductName);
  console.SetForeground(kLightGrey);
  // Recorded after the colour is back to light grey, since closing the lowest window restores
  // exactly this state.
  windows.state[0] = console.State();
  InitPointer(ui);
  return 1;
}

// The openers take left, right, top, bottom, but ScreenRect is filled as left, top, right, bottom,
// hence the changed order.
int OpenWindow(Ui& ui, int left, int right, int top, int bottom, int background, int foreground) {
  return OpenAnyWindow(ui, {{left, top, right, bottom}, background, foreground});
}

int OpenTitledBox(Ui& ui, int left, int right, int top, int bottom, int background,
                  int foreground, std::string_view title) {
  return OpenAnyWindow(ui, {{left, top, right, bottom},
                            background,
                            foreground,
                            WindowKind::kTitledBox,
                            {},
                            title});
}

int OpenPanel(Ui& ui, int left, int right, int top, int bottom, int background, int foreground,
              std::string_view footer, std::string_view title) {
  return OpenAnyWindow(ui, {{left, top, right, bottom},
                            background,
                            foreground,
                            WindowKind::kPanel,
                            footer,
                            title});
}

// Reads the rectangle and offset of the top level before lowering depth. The bytes need no
// freeing: the next window simply starts at the same offset again.
int CloseWindow(Ui& ui) {
  WindowStack& windows = ui.windows;
  if (windows.depth == 0) return 0;
  RestoreCells(ui, windows.saved_rect[windows.depth], windows.save_start[windows.depth - 1]);
  --windows.depth;
  ui.console.RestoreState(windows.state[windows.depth]);
  FitPointerToWindow(ui);
  return 1;
}

int WindowDepth(const Ui& ui) { return ui.windows.depth; }

// Stores the top window's state first. A second selection before ReturnToTopWindow would put the
// selected window's state into the top window's slot instead.
int SelectWindow(Ui& ui, int level) {
  WindowStack& windows = ui.windows;
  if (level < 1 || level > kMaxWindows) return 0;
  windows.state[windows.depth] = ui.console.State();
  windows.selected = level;
  ui.console.RestoreState(windows.state[level]);
  FitPointerToWindow(ui);
  return 1;
}

// Without a selection, the cursor and colours go back to what was last recorded for the top
// window, and changes since then are dropped.
int ReturnToTopWindow(Ui& ui) {
  WindowStack& windows = ui.windows;
  // Without a selection there is no window to remember the output of (level 0 cannot be
  // selected, and its state must stay the one its windows close back to).
  if (windows.selected >= 1) windows.state[windows.selected] = ui.console.State();
  windows.selected = 0;
  ui.console.RestoreState(windows.state[windows.depth]);
  FitPointerToWindow(ui);
  return 1;
}

// Positions below 1 count as 1, and those beyond the window do nothing. The rows below are cleared
// first so that the cursor is placed at the given position last, ready for output there.
void ClearFrom(Ui& ui, int row, int column) {
  Console& console = ui.console;
  const int height = console.WindowHeight();
  if (row > height || column > console.WindowWidth()) return;
  row = std::max(row, 1);
  column = std::max(column, 1);
  for (int y = row + 1; y <= height; ++y) {
    console.GotoXY(1, y);
    console.ClearToEndOfLine();
  }
  console.GotoXY(column, row);
  console.ClearToEndOfLine();
  FitPointerToWindow(ui);
}

// Takes row before column, the reverse of GotoXY. A start outside the window on the right or below
// prints nothing.
void PutTextAt(Ui& ui, int row, int column, std::string_view text) {
  Console& console = ui.console;
  if (row > console.WindowHeight() || column > console.WindowWidth()) return;
  console.GotoXY(std::max(column, 1), std::max(row, 1));
  console.Put(text);
  FitPointerToWindow(ui);
}

// Narrows only the console's window and leaves the recorded state alone, which is where
// ResetTextMargin finds the full area. An indent of 2 keeps the left edge; with an area from
// column 15, an indent of 5 starts lines at column 18.
void SetTextMargin(Ui& ui, int indent) {
  const ScreenRect area = TopWindowArea(ui);
  ui.console.SetWindow(area.left + indent - 2, area.top, area.right, area.bottom);
}

void ResetTextMargin(Ui& ui) {
  const ScreenRect area = TopWindowArea(ui);
  ui.console.SetWindow(area.left, area.top, area.right, area.bottom);
}

WindowScope::WindowScope(Ui& ui, int left, int right, int top, int bottom, int background,
                         int foreground)
    : ui_(ui) {
  Adopt(OpenWindow(ui, left, right, top, bottom, background, foreground));
}

// The number of strings picks the opener: one is a box's title, two are a panel's footer and
// title, in that order.
WindowScope::WindowScope(Ui& ui, int left, int right, int top, int bottom, int background,
                         int foreground, std::string_view title)
    : ui_(ui) {
  Adopt(OpenTitledBox(ui, left, right, top, bottom, background, foreground, title));
}

WindowScope::WindowScope(Ui& ui, int left, int right, int top, int bottom, int background,
                         int foreground, std::string_view footer, std::string_view title)
    : ui_(ui) {
  Adopt(OpenPanel(ui, left, right, top, bottom, background, foreground, footer, title));
}

// The opener has already raised depth, so depth is the new window's level. After a failure it
// would be the caller's level, hence the 0.
void WindowScope::Adopt(int opener_result) {
  level_ = opener_result == 1 ? ui_.windows.depth : 0;
}

// The level is dropped even when another window lies above, so a later call cannot close anything.
void WindowScope::Close() {
  if (level_ != 0 && ui_.windows.depth == level_) CloseWindow(ui_);
  level_ = 0;
}

// Uses the recorded state, not the console's, so it still gives the top window while a lower one
// is selected. At depth 0 it gives the desktop.
ScreenRect TopWindowArea(const Ui& ui) {
  const TextState& state = ui.windows.state[ui.windows.depth];
  return {state.left, state.top, state.right, state.bottom};
}

}  // namespace velmorandet
