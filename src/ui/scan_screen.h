// The screen side of a long scan: the progress map of its steps and the test for a stop (Esc,
// and the right button where the scan listens to it), both set up when the scan starts and the
// map closed when the object goes.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/progress_map.h"
#include "ui/scan_poll.h"
#include "ui/ui.h"

namespace velmorandet {

class ScanScreen {
 public:
  explicit ScanScreen(Ui& ui, ScanStopPoll::Buttons buttons = ScanStopPoll::Buttons::kIgnored)
      : ui_(ui), buttons_(buttons) {}

  // Opens the progress map for total steps.
  void Start(std::int64_t total) {
    map_.emplace(ui_, static_cast<std::int32_t>(total));
    stop_.emplace(ui_, buttons_);
  }
  void Step(std::int64_t position, bool hit) {
    if (map_) map_->Step(static_cast<std::int32_t>(position), hit);
  }
  bool StopRequested() { return stop_ && stop_->StopRequested(); }

 private:
  Ui& ui_;
  ScanStopPoll::Buttons buttons_;
  std::optional<SearchProgressMap> map_;
  std::optional<ScanStopPoll> stop_;
};

}  // namespace velmorandet
