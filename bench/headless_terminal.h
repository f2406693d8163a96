// A terminal that nobody looks at, for driving the program's dialogues at full speed. Input comes
// from a script of keys and "pause" marks; a pause reads as no input until a dialogue waits for
// input, which removes it. A script starts with a pause, so that its keys arrive once the
// dialogue is open and waiting, as a user's do (a dialogue drops a key typed ahead). Past the
// script the terminal reports no input to the scans that poll it, and answers Esc only to a
// dialogue that waits (the benchmark fails when a dialogue keeps waiting).
//
// Every check for a key is a real poll() of a descriptor, and every Present turns the changed
// cells into terminal output (cursor moves, colours, UTF-8 glyphs) written to /dev/null, so that
// both cost what they cost on a terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "ui/console.h"
#include "base/cp437.h"
#include "ui/key_codes.h"
#include "ui/terminal.h"
#include "base/text_util.h"

namespace velmorandet {

class HeadlessTerminal : public Terminal {
 public:
  HeadlessTerminal() {
    if (pipe(idle_pipe_) != 0) idle_pipe_[0] = idle_pipe_[1] = -1;
    null_fd_ = open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  ~HeadlessTerminal() override {
    for (int fd : {idle_pipe_[0], idle_pipe_[1], null_fd_}) {
      if (fd >= 0) close(fd);
    }
  }
  HeadlessTerminal(const HeadlessTerminal&) = delete;
  HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

  // Empties the script and starts it with a pause.
  void Reset() {
    script_.clear();
    script_.push_back(kPauseMark);
    presents_ = peeks_ = 0;
    unscripted_waits_ = 0;
  }
  void AddKey(KeyCode key) { script_.push_back(key); }
  void AddText(std::string_view text) {
    for (char c : text) AddKey(KeyForChar(c));
  }
  void AddLine(std::string_view text) {
    AddText(text);
    AddKey(kKeyEnter);
  }
  // A point where the dialogue works (a scan) before it waits for the next key.
  void AddPause() { script_.push_back(kPauseMark); }

  InputEvent PeekInput() override {
    ++peeks_;
    pollfd idle{idle_pipe_[0], POLLIN, 0};
    poll(&idle, 1, 0);  // what asking the terminal for a key costs
    InputEvent event;
    if (script_.empty() || script_.front() == kPauseMark) return event;
    event.kind = InputEvent::Kind::kKey;
    event.key = script_.front();
    return event;
  }
  void PopInput() override {
    if (!script_.empty() && script_.front() != kPauseMark) script_.pop_front();
  }
  void WaitForInput(int) override {
    if (!script_.empty()) {
      if (script_.front() == kPauseMark) script_.pop_front();
      return;
    }
    if (++unscripted_waits_ > kUnscriptedWaitLimit) {
      std::fprintf(stderr, "the dialogue does not end: it waits past its script\n");
      std::exit(2);
    }
    script_.push_back(kKeyEsc);
  }
  bool HasPointer() const override { return false; }
  void ShowPointerAt(int, int, bool) override {}
  void Present(const Console& console) override {
    ++presents_;
    std::string& out = output_;
    out.clear();
    int attr = -1;
    for (int y = 1; y <= kScreenHeight; ++y) {
      bool positioned = false;
      for (int x = 1; x <= kScreenWidth; ++x) {
        const Cell cell = console.At(x, y);
        Cell& shown = shown_[(y - 1) * kScreenWidth + (x - 1)];
        if (shown_valid_ && shown == cell) {
          positioned = false;
          continue;
        }
        if (!positioned) out += Format("\x1b[%d;%dH", y, x);
        positioned = true;
        if (cell.attr != attr) {
          attr = cell.attr;
          out += Format("\x1b[0;%d;%dm", 30 + (attr & 7), 40 + ((attr >> 4) & 7));
        }
        AppendCp437AsUtf8(cell.ch, out);
        shown = cell;
      }
    }
    shown_valid_ = true;
    out += Format("\x1b[%d;%dH", console.WindowTop() + console.WhereY() - 1,
                  console.WindowLeft() + console.WhereX() - 1);
    if (null_fd_ >= 0 && write(null_fd_, out.data(), out.size()) < 0) null_fd_ = -1;
  }
  void Bell() override {}
  void Suspend() override {}
  void Resume() override {}
  void CropWhenTooSmall(bool) override {}
  int Columns() const override { return kScreenWidth; }
  int Rows() const override { return kScreenHeight; }

  long presents() const { return presents_; }
  long peeks() const { return peeks_; }

 private:
  static constexpr KeyCode kPauseMark = 0xFEFE;
  static constexpr int kUnscriptedWaitLimit = 1000;

  std::deque<KeyCode> script_{kPauseMark};
  int idle_pipe_[2] = {-1, -1};
  int null_fd_ = -1;
  std::string output_;
  std::array<Cell, kScreenWidth * kScreenHeight> shown_{};
  bool shown_valid_ = false;
  long presents_ = 0, peeks_ = 0;
  int unscripted_waits_ = 0;
};

}  // namespace velmorandet
