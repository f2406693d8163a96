// The progress map of long scans: a window of at most 200 cells, each standing for a run of
// consecutive steps and showing whether any was a hit (shades 176, 177, 178). Output goes into
// the grid only; the screen is shown at the scan's pace (ScanKeyWaiting).
//
// While the map is open the window below it stays current, so the scan goes on writing into its
// own window; a step switches to the map only when it completes a cell. A map that could not be
// opened (the window stack full) shows nothing and its steps do nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/ui.h"
#include "ui/window_manager.h"

namespace velmorandet {

inline constexpr int kMapMaxCells = 200;
inline constexpr int kMapCellsPerRow = 20;
inline constexpr std::uint8_t kShadeNoHit = 176;
inline constexpr std::uint8_t kShadeOneHit = 177;
inline constexpr std::uint8_t kShadeHits = 178;

class SearchProgressMap {
 public:
  // Opens the map window for total steps and makes the window below it current again.
  SearchProgressMap(Ui& ui, std::int32_t total);
  ~SearchProgressMap();  // closes the window if still open
  SearchProgressMap(const SearchProgressMap&) = delete;
  SearchProgressMap& operator=(const SearchProgressMap&) = delete;

  // One step; the row that a step completes ends with " position".
  void Step(std::int32_t position, bool hit);
  void Close();
  std::int32_t StepsPerCell() const { return steps_per_cell_; }
  std::int32_t Cells() const { return cells_; }

 private:
  void CompleteCell(std::int32_t position);

  Ui& ui_;
  std::optional<WindowScope> window_;
  bool open_ = false;
  std::int32_t steps_per_cell_ = 1, cells_ = 0;
  std::int32_t hits_in_cell_ = 0, steps_in_cell_ = 0, cells_in_row_ = 0;
  int level_below_ = 0;
};

}  // namespace velmorandet
