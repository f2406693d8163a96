// The progress line of velmorandet-query on standard error: while a scan of the bank runs, one
// line that says which scan it is and how far it got, rewritten in place ("\r") at most ten times
// a second. Only a scan that lasts longer than half a second shows it, and only when the line
// is enabled (standard error is a terminal); the line is erased when the scan ends.
//
// ScanOnLine<Progress> gives any of the engine's progress interfaces (ScanProgress and the
// searches' own subclasses) that report to a ProgressLine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace velmorandet {

class ProgressLine {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds from any fixed start

  // out receives the line when enabled; clock defaults to the steady clock.
  ProgressLine(std::FILE* out, bool enabled, Clock clock = nullptr);

  // A scan named stage begins over items items.
  void Start(std::string_view stage, std::int64_t items);
  // done of the scan's items are finished.
  void Step(std::int64_t done);
  // The scan ended: the line, if shown, is erased.
  void Finish();

  static constexpr std::int64_t kDelayMs = 500;   // a scan shorter than this shows nothing
  static constexpr std::int64_t kUpdateMs = 100;  // the least time between two rewrites

 private:
  void Show(std::int64_t now);

  std::FILE* out_;
  bool enabled_;
  Clock clock_;
  std::string stage_;
  std::int64_t items_ = 0;
  std::int64_t done_ = 0;
  std::int64_t started_ms_ = 0;
  std::int64_t shown_ms_ = 0;
  bool running_ = false;
  bool shown_ = false;
  int ticks_ = 0;
};

// An engine progress interface reporting to a line: Start names the stage, Done steps it. The
// stage's first position is 2 for references and objects, 1 for candidates.
template <typename Progress>
class ScanOnLine : public Progress {
 public:
  ScanOnLine(ProgressLine& line, std::string stage, std::int64_t first_position = 2)
      : line_(line), stage_(std::move(stage)), first_(first_position) {}
  ~ScanOnLine() override { line_.Finish(); }
  ScanOnLine(const ScanOnLine&) = delete;
  ScanOnLine& operator=(const ScanOnLine&) = delete;

  void Start(std::int64_t items) override { line_.Start(stage_, items); }
  void Done(std::int64_t position, bool /*hit*/) override { line_.Step(position - first_ + 1); }
  // The items passed over at once (a subclass whose Continue may stop the scan gives its own).
  bool Pass(std::int64_t first, std::int64_t end) override {
    if (end > first) line_.Step(end - first_);
    return true;
  }

 private:
  ProgressLine& line_;
  std::string stage_;
  std::int64_t first_;
};

}  // namespace velmorandet
