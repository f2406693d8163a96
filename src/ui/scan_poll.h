// The stop test of long scans: called once per scanned record, it asks for input only at the
// pace of ScanKeyWaiting (which also shows the screen at most every ~30 ms), and reads the clock
// only every 64th record, so that it costs next to nothing on the scan's path. With
// ui.scan_poll_interval_ms 0 (tests) every call asks. A waiting key is taken; Esc stops the scan
// and every other key is dropped. A scan that also listens to the pointer stops on a held right
// button.
#pragma once

#include <cstdint>

#include "ui/ui.h"

namespace velmorandet {

class ScanStopPoll {
 public:
  enum class Buttons { kIgnored, kRightStops };
  explicit ScanStopPoll(Ui& ui, Buttons buttons = Buttons::kIgnored)
      : ui_(ui), buttons_(buttons) {}

  // True when the user asked to stop the scan.
  bool StopRequested();

 private:
  bool PointerStopRequested();

  Ui& ui_;
  Buttons buttons_;
  std::uint32_t records_ = 0;
  std::uint32_t pointer_looks_ = 0;
};

}  // namespace velmorandet
