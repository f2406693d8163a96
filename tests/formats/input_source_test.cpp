// The inputs of the builder: lines and their faults, the first bytes looked at before reading,
// the bytes read for the progress bar, and the bound on what a pipe may give.
#include "formats/input_source.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace velmorandet {
namespace {

using namespace std::string_literals;

std::vector<std::pair<std::string, LineFault>> LinesOf(const std::string& text,
                                                       std::size_t longest = 100) {
  InputSource input;
  input.OpenText("t.txt", text);
  LineReader lines(input, longest);
  std::vector<std::pair<std::string, LineFault>> read;
  InputLine line;
  long number = 0;
  while (lines.Next(&line)) {
    EXPECT_EQ(line.number, ++number);
    read.emplace_back(std::string(line.text), line.fault);
  }
  EXPECT_FALSE(lines.failed());
  return read;
}

TEST(LineReaderTest, LinesAndTheirFaults) {
  using Lines = std::vector<std::pair<std::string, LineFault>>;
  EXPECT_EQ(LinesOf("\xEF\xBB\xBF"
                    "one\r\ntwo\n\nlast"),
            (Lines{{"one", LineFault::kNone},
                   {"two", LineFault::kNone},
                   {"", LineFault::kNone},
                   {"last", LineFault::kNone}}));
  EXPECT_EQ(LinesOf("a\0b\nM\xFCller\nx\ry\n\xE2\x82\xAC ok\n"s),
            (Lines{{"a\0b"s, LineFault::kNulByte},
                   {"M\xFCller", LineFault::kInvalidUtf8},
                   {"x\ry", LineFault::kLoneCarriageReturn},
                   {"\xE2\x82\xAC ok", LineFault::kNone}}));
  // A line past the longest is given empty; the next line is read as usual.
  const std::string long_line(3000, 'x');
  EXPECT_EQ(
      LinesOf(long_line + "\nnext\n" + long_line, 100),
      (Lines{{"", LineFault::kTooLong}, {"next", LineFault::kNone}, {"", LineFault::kTooLong}}));
  EXPECT_EQ(LinesOf(""), Lines{});
}

TEST(LineReaderTest, FaultsAreSaidInWords) {
  EXPECT_EQ(LineFaultText(LineFault::kNulByte, 0), "NUL byte");
  EXPECT_EQ(LineFaultText(LineFault::kTooLong, 100), "line longer than 100 bytes");
}

TEST(InputSourceTest, TheHeadIsLookedAtAndReadAgain) {
  InputSource input;
  input.OpenText("t.txt", "0123456789");
  EXPECT_EQ(input.Head(4), "0123");
  EXPECT_EQ(input.Head(40), "0123456789");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
  input.set_progress(
      [&](std::uint64_t read, std::uint64_t size) { progress.emplace_back(read, size); });
  char buffer[6];
  std::string all;
  for (std::ptrdiff_t got; (got = input.Read(buffer, sizeof buffer)) > 0;) all.append(buffer, got);
  EXPECT_EQ(all, "0123456789");
  EXPECT_EQ(input.size(), 10u);
  EXPECT_EQ(input.bytes_read(), 10u);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{10}, std::uint64_t{10}));
}

// A pipe that never ends is cut off at the limit, with a message; a file is read whole.
TEST(InputSourceTest, APipeIsReadUpToItsLimit) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::signal(SIGPIPE, SIG_IGN);  // the writer's end learns of the close from write's EPIPE
  std::thread writer([&ends]() {
    const std::string block(4096, 'y');
    while (::write(ends[1], block.data(), block.size()) > 0) {
    }
  });
  std::string error;
  {
    InputSource input;
    ASSERT_TRUE(input.Open("/proc/self/fd/" + std::to_string(ends[0]), &error)) << error;
    input.set_unsized_limit(100000);
    char buffer[8192];
    std::ptrdiff_t got = 0;
    while ((got = input.Read(buffer, sizeof buffer)) > 0) {
    }
    EXPECT_EQ(got, -1);
    EXPECT_EQ(input.size(), 0u);
    EXPECT_NE(input.error().find("more than 100000 bytes read from a pipe or a device"),
              std::string::npos)
        << input.error();
  }  // the input's end of the pipe closed: the writer's next write fails
  ::close(ends[0]);
  writer.join();
  ::close(ends[1]);
  InputSource input;
  EXPECT_FALSE(input.Open("/no/such/file", &error));
  EXPECT_EQ(error, "/no/such/file: No such file or directory");
}

}  // namespace
}  // namespace velmorandet
