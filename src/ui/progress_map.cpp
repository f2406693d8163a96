#include "ui/progress_map.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kMapLeft = 50, kMapRight = 78, kMapTop = 8;
constexpr int kMapBackground = 0, kMapForeground = 12;  // black, light red
constexpr int kFirstCellColumn = 3;

// Writes text into the current window from the cursor on, cell by cell, cut at the window's
// right edge, so that it never wraps or scrolls (a count of six digits or more fills the
// header row and the end of a cell row to the last column). The cursor stays.
void PutInRow(Console& console, std::string_view text) {
  const int x = console.WindowLeft() + console.WhereX() - 1;
  const int y = console.WindowTop() + console.WhereY() - 1;
  const int room = console.WindowRight() - x + 1;
  const int length = std::min(static_cast<int>(text.size()), room);
  for (int i = 0; i < length; ++i) {
    console.SetCell(x + i, y, {static_cast<std::uint8_t>(text[i]), console.Attr()});
  }
}

}  // namespace

SearchProgressMap::SearchProgressMap(Ui& ui, std::int32_t total) : ui_(ui) {
  steps_per_cell_ = total > kMapMaxCells ? (total - 1) / kMapMaxCells + 1 : 1;
  cells_ = (total - 1) / steps_per_cell_ + 1;
  if (cells_ < 0) cells_ = 0;
  const int bottom = (cells_ - 1) / kMapCellsPerRow + kMapTop + 1;
  window_.emplace(ui_, kMapLeft, kMapRight, kMapTop, bottom, kMapBackground, kMapForeground);
  if (!window_->opened()) return;
  open_ = true;
  Console& console = ui_.console;
  // A count too wide for the header row costs the header its two leading blanks first.
  std::string header = Format("  Search map (%ld objects)", static_cast<long>(total));
  if (static_cast<int>(header.size()) > console.WindowWidth()) header.erase(0, 2);
  PutInRow(console, header);
  console.GotoXY(1, 2);
  console.Put("  ");
  for (std::int32_t cell = 1; cell <= cells_; ++cell) {
    console.PutChar('.');
    if (cell % kMapCellsPerRow == 0 && cell != cells_) console.Put("\n\r  ");
  }
  console.GotoXY(kFirstCellColumn, 2);
  level_below_ = WindowDepth(ui_) - 1;
  if (level_below_ >= 1) SelectWindow(ui_, level_below_);
}

SearchProgressMap::~SearchProgressMap() { Close(); }

void SearchProgressMap::Step(std::int32_t position, bool hit) {
  if (!open_) return;
  if (hit) ++hits_in_cell_;
  if (++steps_in_cell_ >= steps_per_cell_) CompleteCell(position);
}

void SearchProgressMap::CompleteCell(std::int32_t position) {
  if (level_below_ >= 1) ReturnToTopWindow(ui_);
  Console& console = ui_.console;
  console.PutChar(hits_in_cell_ == 0 ? kShadeNoHit
                  : hits_in_cell_ == 1 ? kShadeOneHit
                                       : kShadeHits);
  if (++cells_in_row_ == kMapCellsPerRow) {
    // The row's step number, then on to the next row's first cell; the last row keeps the
    // cursor, so that the window never scrolls.
    const int row = console.WhereY();
    PutInRow(console, Format(" %ld", static_cast<long>(position)));
    if (row < console.WindowHeight()) console.GotoXY(kFirstCellColumn, row + 1);
    cells_in_row_ = 0;
  }
  hits_in_cell_ = 0;
  steps_in_cell_ = 0;
  if (level_below_ >= 1) SelectWindow(ui_, level_below_);
}

void SearchProgressMap::Close() {
  if (!open_) return;
  open_ = false;
  if (level_below_ >= 1) ReturnToTopWindow(ui_);
  window_->Close();
}

}  // namespace velmorandet
