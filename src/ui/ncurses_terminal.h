// The real terminal, on ncursesw: alternate screen, raw keys without echo, the grid drawn with
// the code page 437 glyphs as Unicode and the 16 colours, keys turned into PC KeyCodes, the mouse
// from the terminal's own reports with motion tracking. The translations themselves are in
// terminal_mapping.h.
//
// Present draws only the cells that differ from what the terminal shows, and costs a comparison of
// the grid when nothing changed. The pointer, while shown, is the cell under it with its colours
// inverted. The console stays 80 x 25: a larger terminal shows it at its top left; a smaller one
// shows a notice that it is too small instead, until it is enlarged (or the console cropped, while
// CropWhenTooSmall is set). A resize is taken in by the terminal itself (the grid is drawn again
// and Columns/Rows give the new size), it is no input event.
//
// The terminal is restored on every way out: Stop (also from the destructor), exit(), and the
// signals SIGINT, SIGTERM, SIGHUP, SIGQUIT and the fatal ones, after which the signal's default
// action ends the process. Input typed and not read is discarded then and at Suspend, so that it
// never reaches the shell. SIGTSTP gives the terminal back and stops; once continued, the
// terminal is taken back and the whole grid drawn again at the next wait, peek or Present. Only
// one NcursesTerminal may run at a time.
#pragma once

#include <memory>

#include "ui/terminal.h"

namespace velmorandet {

class NcursesTerminal : public Terminal {
 public:
  // Starts curses on the controlling terminal. Returns null, with nothing drawn and a line on
  // standard error that names it, when standard input or output is not a terminal or curses
  // cannot drive it; throws std::bad_alloc when curses could not start for want of memory.
  static std::unique_ptr<NcursesTerminal> Start();
  ~NcursesTerminal() override;

  InputEvent PeekInput() override;
  void PopInput() override;
  void WaitForInput(int timeout_ms) override;
  bool HasPointer() const override;
  void ShowPointerAt(int x, int y, bool visible) override;
  void Present(const Console& console) override;
  void Bell() override;
  // Keys typed before Suspend are kept for after Resume; mouse reports are dropped, and the
  // buttons count as up again after Resume.
  void Suspend() override;
  void Resume() override;
  void CropWhenTooSmall(bool crop) override;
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
