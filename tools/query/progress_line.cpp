#include "query/progress_line.h"

#include <algorithm>
#include <chrono>

namespace velmorandet {
namespace {

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Asking the clock for every item would cost more than many items: once per this many steps.
constexpr int kStepsPerClockLook = 256;

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool enabled, Clock clock)
    : out_(out), enabled_(enabled && out != nullptr), clock_(clock ? std::move(clock) : SteadyMs) {}

void ProgressLine::Start(std::string_view stage, std::int64_t items) {
  Finish();
  if (!enabled_) return;
  stage_ = stage;
  items_ = std::max<std::int64_t>(items, 0);
  done_ = 0;
  ticks_ = 0;
  started_ms_ = clock_();
  running_ = true;
}

void ProgressLine::Step(std::int64_t done) {
  if (!running_) return;
  done_ = std::clamp<std::int64_t>(done, 0, items_);
  if (++ticks_ < kStepsPerClockLook) return;
  ticks_ = 0;
  const std::int64_t now = clock_();
  if (now - started_ms_ < kDelayMs) return;
  if (shown_ && now - shown_ms_ < kUpdateMs) return;
  Show(now);
}

void ProgressLine::Finish() {
  if (shown_) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
  }
  shown_ = false;
  running_ = false;
}

void ProgressLine::Show(std::int64_t now) {
  const std::int64_t percent = items_ > 0 ? done_ * 100 / items_ : 100;
  std::fprintf(out_, "\rvelmorandet-query: %s %3lld%% (%lld of %lld)\033[K", stage_.c_str(),
               static_cast<long long>(percent), static_cast<long long>(done_),
               static_cast<long long>(items_));
  std::fflush(out_);
  shown_ = true;
  shown_ms_ = now;
}

}  // namespace velmorandet
