#include "query/progress_line.h"

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "search/scan_progress.h"

namespace velmorandet {
namespace {

// A progress line written into memory, on a clock the test moves.
class ProgressLineTest : public ::testing::Test {
 protected:
  ~ProgressLineTest() override {
    if (out_ != nullptr) std::fclose(out_);
    std::free(buffer_);
  }
  ProgressLine MakeLine(bool enabled) {
    return ProgressLine(out_, enabled, [this] { return now_ms_; });
  }
  std::string Written() {
    std::fflush(out_);
    return std::string(buffer_, size_);
  }
  // Steps a scan from first to last, the clock moving ms_per_step each step.
  void Walk(ScanProgress& scan, std::int64_t first, std::int64_t last, std::int64_t ms_per_step) {
    for (std::int64_t p = first; p <= last; ++p) {
      now_ms_ += ms_per_step;
      scan.Done(p, false);
    }
  }

  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* out_ = open_memstream(&buffer_, &size_);
  std::int64_t now_ms_ = 1000;
};

TEST_F(ProgressLineTest, AShortScanShowsNothing) {
  ProgressLine line = MakeLine(true);
  {
    ScanOnLine<ScanProgress> scan(line, "searching the titles");
    scan.Start(10000);
    Walk(scan, 2, 10001, 0);  // no time passes
  }
  EXPECT_EQ(Written(), "");
}

TEST_F(ProgressLineTest, ALongScanShowsItsStageAndShareAndErasesTheLineAtTheEnd) {
  ProgressLine line = MakeLine(true);
  {
    ScanOnLine<ScanProgress> scan(line, "searching the abstracts");
    scan.Start(100000);
    Walk(scan, 2, 50001, 1);  // 50 s in all: far past the half second
    const std::string shown = Written();
    EXPECT_EQ(shown.rfind("\rvelmorandet-query: searching the abstracts ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" 49% ("), std::string::npos) << shown.substr(shown.size() - 80);
    EXPECT_EQ(shown.find('\n'), std::string::npos) << "one line, rewritten in place";
    // At most one rewrite per 100 ms.
    std::size_t rewrites = 0;
    for (char c : shown) rewrites += c == '\r';
    EXPECT_LE(rewrites, 50000 / ProgressLine::kUpdateMs + 1);
    EXPECT_GE(rewrites, 10u);
  }
  const std::string all = Written();
  EXPECT_EQ(all.substr(all.size() - 4), "\r\033[K");
}

TEST_F(ProgressLineTest, NothingWhenDisabled) {
  ProgressLine line = MakeLine(false);
  {
    ScanOnLine<ScanProgress> scan(line, "searching the abstracts");
    scan.Start(100000);
    Walk(scan, 2, 100001, 1);
  }
  EXPECT_EQ(Written(), "");
}

TEST_F(ProgressLineTest, CandidatesCountFromOne) {
  ProgressLine line = MakeLine(true);
  ScanOnLine<ScanProgress> scan(line, "checking the titles", 1);
  scan.Start(1024);
  Walk(scan, 1, 1024, 1000);
  const std::string shown = Written();
  EXPECT_NE(shown.find("100% (1024 of 1024)"), std::string::npos) << shown;
}

}  // namespace
}  // namespace velmorandet
