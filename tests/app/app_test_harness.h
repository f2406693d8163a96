// Helpers of the application shell's tests: an App over a VirtualTerminal and fakes, a fake
// command interpreter, and small file utilities.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fixture_bank.h"
#include "support/work_dir.h"
#include "ui/virtual_terminal.h"

namespace velmorandet::testing {

// Stands in for the user's shell: records what it saw when it ran.
class FakeShell : public CommandInterpreter {
 public:
  int Run(std::string_view greeting) override {
    ++runs;
    greetings.emplace_back(greeting);
    if (during_run) during_run();
    return 0;
  }
  int runs = 0;
  std::vector<std::string> greetings;
  std::function<void()> during_run;
};

// A virtual terminal whose size the test sets, and changes while the program waits for input
// (as when the user enlarges the window): after the n-th WaitForInput the size becomes
// resizes[n - 1], for each entry there is.
class ResizableTerminal : public VirtualTerminal {
 public:
  struct Size {
    int columns, rows;
  };
  ResizableTerminal(bool has_pointer, FakeClock* clock) : VirtualTerminal(has_pointer, clock) {}

  int Columns() const override { return size.columns; }
  int Rows() const override { return size.rows; }
  void WaitForInput(int timeout_ms) override {
    VirtualTerminal::WaitForInput(timeout_ms);
    if (waits < static_cast<int>(resizes.size())) size = resizes[waits];
    ++waits;
  }

  Size size{kScreenWidth, kScreenHeight};
  std::vector<Size> resizes;
  int waits = 0;
};

// An App whose devices are fakes, searching for its bank only in bank_dir ("" finds none), with
// no administrator configuration and a temporary directory for the bank map it writes.
template <class TerminalType>
struct BasicAppHarness {
  explicit BasicAppHarness(const std::string& bank_dir = "") {
    app.ui.scan_poll_interval_ms = 0;
    app.bank_search.candidates.clear();
    if (!bank_dir.empty()) app.bank_search.candidates.push_back(bank_dir);
    app.bank_search.setting_note = "VELMORANDET_BANK=" + bank_dir;
    app.shell = &shell;
    app.admin_config_path = work.path() + "admin.conf";
    app.map_output_dir = work.path();
  }

  Ui& ui() { return app.ui; }
  std::string Row(int row) const { return RowText(app.ui.console, row); }
  std::string Text(int column, int row, int length) const {
    return RowText(app.ui.console, row, column, column + length - 1);
  }
  std::string Screen() const { return ScreenText(app.ui.console); }
  std::uint8_t Attr(int column, int row) const { return app.ui.console.At(column, row).attr; }

  TempDir work;
  FakeClock clock;
  FakeSpeaker speaker;
  TerminalType terminal{false, &clock};
  App app{terminal, clock, speaker};
  FakeShell shell;
};

using AppHarness = BasicAppHarness<VirtualTerminal>;

// Overwrites the 32-bit little-endian record n (4-byte records) of a bank file.
inline void PatchRecord(const std::string& path, std::int32_t n, std::int32_t value) {
  const int fd = open(path.c_str(), O_WRONLY);
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  if (fd >= 0) {
    (void)!pwrite(fd, bytes, 4, static_cast<off_t>(n - 1) * 4);
    close(fd);
  }
}

// The screen as Unicode text, each row of the on_present snapshots of a terminal.
struct PresentRecorder {
  explicit PresentRecorder(VirtualTerminal& terminal, Clock& clock_in) : clock(clock_in) {
    terminal.on_present = [this](const Console& console) {
      screens.push_back(ScreenText(console));
      consoles.push_back(console);
      times_ms.push_back(clock.NowMs());
    };
  }
  Clock& clock;
  std::vector<std::string> screens;
  std::vector<Console> consoles;
  std::vector<std::int64_t> times_ms;
};

}  // namespace velmorandet::testing
