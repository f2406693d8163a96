#include "ui/scan_poll.h"

#include "ui/selector.h"

namespace velmorandet {
namespace {

// Records between two looks at the clock (and so at the keyboard and the screen) when the scan
// runs at full pace: a record takes well under a microsecond, so the keyboard is still asked and
// the screen still drawn at the pace ScanKeyWaiting keeps, and the clock is read once per 64.
constexpr std::uint32_t kClockLookMask = 63;
// Looks at the clock between two looks at the pointer.
constexpr std::uint32_t kPointerPollMask = 3;

}  // namespace

bool ScanStopPoll::StopRequested() {
  const bool paced = ui_.scan_poll_interval_ms > 0;
  if (paced && (++records_ & kClockLookMask) != 0) return false;
  if (ScanKeyWaiting(ui_)) return TakeKey(ui_) == kKeyEsc;
  if (buttons_ == Buttons::kRightStops && ui_.pointer.present) return PointerStopRequested();
  return false;
}

bool ScanStopPoll::PointerStopRequested() {
  ++pointer_looks_;
  if (ui_.scan_poll_interval_ms > 0 && (pointer_looks_ & kPointerPollMask) != 0) return false;
  if (PeekEvent(ui_) == 0) return false;
  // A key or a held button is pending: take it as the input loop reads it.
  return WaitEvent(ui_, ui_.console.WhereX(), ui_.console.WhereY()) == kKeyEsc;
}

}  // namespace velmorandet
