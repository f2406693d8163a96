/*
 * Draws one dot per cell in a window of its own and overwrites the dots with shades as steps are
 * reported. The map window is selected only while a cell is written; in between, the window below
 * it stays selected, so that the scan's own output can go there.
 */
#include "select/progress_map.h"

#include "ui/window_manager.h"

namespace velmorandet {
namespace {

constexpr int kMapLeft = 50, kMapRight = 78, kMapTop = 8;
constexpr int kMapBackground = 0, kMapForeground = 12;  // black, light red

}  // namespace

SearchProgressMap::SearchProgressMap(Ui& ui, std::int32_t total) : ui_(ui) {
  // Rounds up, so that the cells never exceed kMapMaxCells: one object more than that gives 2
  // steps per cell.
  steps_per_cell_ = total > kMapMaxCells ? (total - 1) / kMapMaxCells + 1 : 1;
  cells_ = (total - 1) / steps_per_cell_ + 1;
  if (cells_ < 0) cells_ = 0;
  const int bottom = (cells_ - 1) / kMapCellsPerRow + kMapTop + 1;
  if (OpenWindow(ui_, kMapLeft, kMapRight, kMapTop, bottom, kMapBackground, kMapForeground) == 0) {
    return;
  }
  open_ = true;
  Console& console = ui_.console;
  console.Printf("  Search map (%ld objects)\n\r  ", static_cast<long>(total));
  for (std::int32_t cell = 1; cell <= cells_; ++cell) {
    console.PutChar('.');
    if (cell % kMapCellsPerRow == 0 && cell != cells_) console.Put("\n\r  ");
  }
  console.GotoXY(3, 2);
  // A level of 0 means that no window lies below, and the map window then stays selected
  // throughout.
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
    console.Printf(" %ld\n\r  ", static_cast<long>(position));
    cells_in_row_ = 0;
  }
  hits_in_cell_ = 0;
  steps_in_cell_ = 0;
  if (level_below_ >= 1) SelectWindow(ui_, level_below_);
}

void SearchProgressMap::Close() {
  if (!open_) return;
  // Cleared so that the destructor does nothing after an explicit Close.
  open_ = false;
  if (level_below_ >= 1) ReturnToTopWindow(ui_);
  CloseWindow(ui_);
}

}  // namespace velmorandet
