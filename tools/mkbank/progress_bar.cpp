#include "mkbank/progress_bar.h"

#include <cstdio>

namespace velmorandet {
namespace {
constexpr int kBarCells = 40;
constexpr int kStageColumns = 18;
}  // namespace

void ProgressBar::Show(std::string_view stage, double fraction) {
  if (!enabled_) return;
  if (fraction < 0) fraction = 0;
  if (fraction > 1) fraction = 1;
  const int percent = static_cast<int>(fraction * 100);
  if (percent == percent_ && stage == stage_) return;
  percent_ = percent;
  stage_ = stage;
  const int filled = percent * kBarCells / 100;
  std::fprintf(stderr, "\r%-*.*s [%.*s%*s] %3d%%", kStageColumns, kStageColumns, stage_.c_str(),
               filled, "########################################", kBarCells - filled, "",
               percent);
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::Print(std::string_view line) {
  const bool drawn = drawn_;
  const std::string stage = stage_;
  const int percent = percent_;
  Done();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  if (drawn) Show(stage, (percent + 0.5) / 100.0);
}

void ProgressBar::Done() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%*s\r", kStageColumns + kBarCells + 8, "");
  std::fflush(stderr);
  drawn_ = false;
  percent_ = -1;
}

}  // namespace velmorandet
