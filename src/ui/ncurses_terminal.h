// The real terminal, on ncursesw: alternate screen, raw keys without echo, the grid drawn with
// the code page 437 glyphs as Unicode and the 16 colours, keys turned into PC KeyCodes, the mouse
// from the terminal's own reports with motion tracking. The terminal is restored on every way
// out: destruction, exit(), and the signals SIGINT, SIGTERM, SIGHUP and the fatal ones.
#pragma once

#include <memory>

#include "ui/terminal.h"

namespace velmorandet {

class NcursesTerminal : public Terminal {
 public:
  // Starts curses on the controlling terminal. Returns null (with a line on standard error) when
  // standard input or output is not a terminal.
  static std::unique_ptr<NcursesTerminal> Start();
  ~NcursesTerminal() override;

  InputEvent PeekInput() override;
  void PopInput() override;
  void WaitForInput(int timeout_ms) override;
  bool HasPointer() const override;
  void ShowPointerAt(int x, int y, bool visible) override;
  void Present(const Console& console) override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  int Columns() const override;
  int Rows() const override;

  // Ends curses and restores the terminal; safe to call more than once.
  void Stop();

  struct Impl;

 private:
  NcursesTerminal();
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmorandet
