// A fresh interface for screen tests: a VirtualTerminal with a FakeClock and a FakeSpeaker, and
// helpers to read the grid.
#pragma once

#include <string>

#include "ui/clock.h"
#include "ui/ui.h"
#include "ui/virtual_terminal.h"

namespace velmorandet::testing {

struct TestScreen {
  explicit TestScreen(bool has_pointer = false);

  FakeClock clock;
  FakeSpeaker speaker;
  VirtualTerminal terminal;
  Ui ui;

  std::string Row(int row) const { return RowText(ui.console, row); }
  std::string Text(int column, int row, int length) const {
    return RowText(ui.console, row, column, column + length - 1);
  }
  std::string Screen() const { return ScreenText(ui.console); }
  std::uint8_t Attr(int column, int row) const { return ui.console.At(column, row).attr; }
  std::uint8_t Char(int column, int row) const { return ui.console.At(column, row).ch; }
};

}  // namespace velmorandet::testing
