// A one-line progress bar on standard error for long runs of the tools: "\r<stage> [####  ] 40%",
// redrawn only when the shown percentage changes, cleared by Done. Disabled bars draw nothing.
#pragma once

#include <string>
#include <string_view>

namespace velmorandet {

class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  ~ProgressBar() { Done(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // fraction from 0 to 1 of the stage.
  void Show(std::string_view stage, double fraction);
  void Done();
  // Writes line (and a line end) to standard error at once, above the bar, which is drawn again.
  void Print(std::string_view line);

 private:
  bool enabled_;
  bool drawn_ = false;
  std::string stage_;
  int percent_ = -1;
};

}  // namespace velmorandet
