#include "select/scan_poll.h"

#include "ui/selector.h"

namespace velmorandet {
namespace {

// Records between two looks at the pointer when the scan runs at full pace.
constexpr std::uint32_t kPointerPollMask = 255;

}  // namespace

bool ScanStopPoll::StopRequested() {
  if (ScanKeyWaiting(ui_)) return TakeKey(ui_) == kKeyEsc;
  if (buttons_ == Buttons::kRightStops && ui_.pointer.present) return PointerStopRequested();
  return false;
}

bool ScanStopPoll::PointerStopRequested() {
  ++calls_;
  if (ui_.scan_poll_interval_ms > 0 && (calls_ & kPointerPollMask) != 0) return false;
  if (PeekEvent(ui_) == 0) return false;
  // A key or a held button is pending: take it as the input loop reads it.
  return WaitEvent(ui_, ui_.console.WhereX(), ui_.console.WhereY()) == kKeyEsc;
}

}  // namespace velmorandet
