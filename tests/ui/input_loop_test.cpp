#include "ui/input_loop.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

using testing::TestScreen;

class InputLoopTest : public ::testing::Test {
 protected:
  explicit InputLoopTest(bool has_pointer = false) : screen_(has_pointer) {}
  void SetUp() override { ASSERT_EQ(InitWindows(ui()), 1); }
  Ui& ui() { return screen_.ui; }
  VirtualTerminal& terminal() { return screen_.terminal; }

  TestScreen screen_;
};

class PointerInputLoopTest : public InputLoopTest {
 protected:
  PointerInputLoopTest() : InputLoopTest(true) {}
};

TEST_F(InputLoopTest, WithoutAPointerTheInputLoopReturnsKeysAndIgnoresPointerReports) {
  terminal().AddPointerAtCell(40, 20, 1);
  terminal().AddKey(KeyForChar('a'));
  EXPECT_EQ(PollEvent(ui(), 1, 1), KeyForChar('a'));
  EXPECT_EQ(PeekEvent(ui()), KeyForChar('a'));
  EXPECT_EQ(WaitEvent(ui(), 1, 1), KeyForChar('a'));
  EXPECT_EQ(ui().last_pointer_key, 0);
  terminal().AddIdle(50);
  EXPECT_EQ(PollEvent(ui(), 1, 1), 0);
  EXPECT_EQ(PeekEvent(ui()), 0);
}

TEST_F(InputLoopTest, WaitEventShowsTheScreenAndSleepsWhenNothingIsPending) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 8, 1, 14), 1);
  terminal().AddIdle(5000);
  terminal().AddKey(kKeyEnter);
  const std::int64_t before = screen_.clock.NowMs();
  const int presents_before = terminal().Presents();
  EXPECT_EQ(WaitEvent(ui(), 1, 1), kKeyEnter);
  EXPECT_EQ(screen_.clock.NowMs() - before, 5000);
  EXPECT_EQ(terminal().Presents(), presents_before + 1);
}

TEST_F(InputLoopTest, PresentScreenNoticesCursorMoves) {
  PresentScreen(ui());
  const int presents = terminal().Presents();
  PresentScreen(ui());
  EXPECT_EQ(terminal().Presents(), presents);
  ui().console.GotoXY(5, 5);
  PresentScreen(ui());
  EXPECT_EQ(terminal().Presents(), presents + 1);
}

TEST_F(InputLoopTest, ScanKeyWaitingLeavesTheKeyQueuedAndLooksPastPointerReports) {
  terminal().AddIdle(10);
  EXPECT_FALSE(ScanKeyWaiting(ui()));
  terminal().WaitForInput(10);
  terminal().AddPointerAtCell(3, 3, 0);
  terminal().AddKey(kKeyEsc);
  EXPECT_TRUE(ScanKeyWaiting(ui()));
  EXPECT_TRUE(ScanKeyWaiting(ui()));
  EXPECT_EQ(TakeKey(ui()), kKeyEsc);
  terminal().AddIdle(10);
  EXPECT_EQ(TakeKey(ui()), 0);
}

TEST_F(InputLoopTest, ScanKeyWaitingAsksTheTerminalAtMostEveryInterval) {
  ui().scan_poll_interval_ms = 5;
  terminal().AddKey(kKeyEsc);
  EXPECT_TRUE(ScanKeyWaiting(ui()));
  EXPECT_FALSE(ScanKeyWaiting(ui()));  // asked too soon: not asked
  screen_.clock.Advance(5);
  EXPECT_TRUE(ScanKeyWaiting(ui()));
}

struct JoystickCase {
  const char* name;
  int report_column, report_row;  // screen cell of the pointer report
  int column, row;                // reference cell, window-relative
  bool whole_screen;              // pointer limits widened to the whole screen
  KeyCode expected;
  int pointer_column, pointer_row;  // screen cell of the pointer afterwards
};

void PrintTo(const JoystickCase& c, std::ostream* out) { *out << c.name; }

class JoystickTest : public ::testing::TestWithParam<JoystickCase> {};

TEST_P(JoystickTest, OneCellAwayFromTheReferenceCellIsOneArrowKey) {
  const JoystickCase& c = GetParam();
  TestScreen screen(true);
  ASSERT_EQ(InitWindows(screen.ui), 1);
  ASSERT_EQ(OpenWindow(screen.ui, 10, 40, 5, 12, 1, 14), 1);  // window (1,1) is screen (10,5)
  if (c.whole_screen) ResetPointer(screen.ui);
  screen.terminal.AddPointerAtCell(c.report_column, c.report_row, 0);
  EXPECT_EQ(WaitEvent(screen.ui, c.column, c.row), c.expected);
  EXPECT_EQ(screen.ui.last_pointer_key, c.expected);
  EXPECT_EQ(screen.ui.pointer.x / 8 + 1, c.pointer_column);
  EXPECT_EQ(screen.ui.pointer.y / 8 + 1, c.pointer_row);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, JoystickTest,
    ::testing::Values(
        JoystickCase{"RowBelow", 12, 7, 3, 2, false, kKeyDown, 12, 7},
        JoystickCase{"RowAbove", 12, 5, 3, 2, false, kKeyUp, 12, 5},
        JoystickCase{"ColumnLeft", 11, 6, 3, 2, false, kKeyLeft, 11, 6},
        // Further away inside the window: one cell toward it, the pointer put on that cell.
        JoystickCase{"FarRight", 30, 6, 3, 2, false, kKeyRight, 13, 6},
        JoystickCase{"FarBelowAndRight", 30, 11, 3, 2, false, kKeyDown, 12, 7},
        // Outside the window the report is confined to it.
        JoystickCase{"BelowTheWindow", 30, 20, 3, 2, false, kKeyDown, 30, 12},
        // Only a pointer free to leave the window reaches beyond its first and last rows.
        JoystickCase{"AboveTheFirstRow", 12, 3, 3, 1, true, kKeyPgUp, 12, 3},
        JoystickCase{"BelowTheLastRow", 12, 14, 3, 8, true, kKeyPgDn, 12, 14}),
    [](const ::testing::TestParamInfo<JoystickCase>& param_info) { return param_info.param.name; });

// A quick click reaches the program as a press and its release queued together.
TEST_F(PointerInputLoopTest, QuickClickGivesItsButtonsKeyAndThenNothingMore) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 12, 1, 14), 1);
  ui().console.Put(" line");
  ui().console.GotoXY(1, 1);
  for (const auto& [buttons, expected] : {std::pair{1, kKeyEnter}, std::pair{2, kKeyEsc}}) {
    terminal().AddPointerAtCell(10, 5, buttons);
    terminal().AddPointerAtCell(10, 5, 0);
    terminal().AddIdle(10);
    terminal().AddKey(KeyForChar('k'));
    EXPECT_EQ(WaitEvent(ui(), 1, 1), expected) << "buttons " << buttons;
    EXPECT_EQ(WaitEvent(ui(), 1, 1), KeyForChar('k')) << "buttons " << buttons;
  }
}

// Screens that wait at a fixed cell for Enter or Esc ignore the arrow keys of the pointer; some
// fit the pointer again at every wait. The report is taken all the same, a click there still
// chooses, and the key behind it is read.
struct FixedCellCase {
  const char* name;
  bool fit_at_every_wait;
  int buttons;
  KeyCode first_key;
};

void PrintTo(const FixedCellCase& c, std::ostream* out) { *out << c.name; }

class FixedCellTest : public ::testing::TestWithParam<FixedCellCase> {};

TEST_P(FixedCellTest, ReportAwayFromTheCellIsTakenAndTheKeysBehindItAreRead) {
  const FixedCellCase& c = GetParam();
  TestScreen screen(true);
  ASSERT_EQ(InitWindows(screen.ui), 1);
  ASSERT_EQ(OpenWindow(screen.ui, 10, 70, 5, 12, 1, 14), 1);
  screen.terminal.AddPointerAtCell(65, 11, c.buttons);
  if (c.buttons != 0) screen.terminal.AddPointerAtCell(65, 11, 0);
  screen.terminal.AddKey(KeyForChar('k'));
  std::vector<KeyCode> keys;  // the keys other than arrows, in order
  for (int pass = 0; pass < 1000 && keys.size() < 2; ++pass) {
    if (c.fit_at_every_wait) FitPointerToWindow(screen.ui);
    const KeyCode key = WaitEvent(screen.ui, 1, 1);
    if (key != kKeyUp && key != kKeyDown && key != kKeyLeft && key != kKeyRight) {
      keys.push_back(key);
    }
  }
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0], c.first_key);
  // Nothing pending any more: the pointer asks for no move, so the next wait sleeps.
  screen.terminal.AddIdle(50);
  screen.terminal.AddKey(KeyForChar('z'));
  EXPECT_EQ(WaitEvent(screen.ui, 1, 1), KeyForChar('z'));
  if (c.buttons != 0) {
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], KeyForChar('k'));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Callers, FixedCellTest,
    ::testing::Values(FixedCellCase{"Motion", false, 0, KeyForChar('k')},
                      FixedCellCase{"MotionPointerFitted", true, 0, KeyForChar('k')},
                      FixedCellCase{"Click", false, 1, kKeyEnter},
                      FixedCellCase{"ClickPointerFitted", true, 1, kKeyEnter}),
    [](const ::testing::TestParamInfo<FixedCellCase>& param_info) {
      return param_info.param.name;
    });

// A question printed after the window was opened leaves the cursor, and so the reference cell,
// away from the resting pointer. Its wait ignores arrows: the first one is made, then the pointer
// counts as resting, the screen is shown and the wait sleeps until real input comes.
TEST_F(PointerInputLoopTest, ArrowKeyIgnoredByTheCallerIsNotMadeAgainAndTheScreenIsShown) {
  ASSERT_EQ(OpenWindow(ui(), 10, 70, 5, 12, 1, 14), 1);
  ui().console.Put("Continue?(Esc/Enter)");
  const int column = ui().console.WhereX();
  terminal().AddIdle(20);
  terminal().AddKey(kKeyEnter);
  terminal().AddIdle(20);
  terminal().AddKey(KeyForChar('q'));
  const int presents_before = terminal().Presents();
  EXPECT_EQ(WaitEvent(ui(), column, 1), kKeyLeft);
  EXPECT_EQ(WaitEvent(ui(), column, 1), kKeyEnter);
  EXPECT_GT(terminal().Presents(), presents_before);
  // Once the pointer or the reference cell moves, the joystick speaks again.
  EXPECT_EQ(WaitEvent(ui(), column + 1, 1), kKeyLeft);
  EXPECT_EQ(WaitEvent(ui(), column + 1, 1), KeyForChar('q'));
}

// While the terminal is too small to show the screen, what is typed or clicked acts on nothing:
// every wait of the input loop drops it, Esc too, and goes on once the terminal is large again.
TEST_F(PointerInputLoopTest, InputWhileTheScreenIsHiddenIsDroppedByEveryWait) {
  struct Case {
    const char* name;
    KeyCode (*wait)(Ui& ui);
  };
  const Case cases[] = {
      {"WaitEvent", [](Ui& ui) { return WaitEvent(ui, 1, 1); }},
      {"WaitKey", [](Ui& ui) { return WaitKey(ui); }},
      {"PollEvent", [](Ui& ui) { return PollEvent(ui, 1, 1); }},
      {"PeekEvent", [](Ui& ui) { return PeekEvent(ui); }},
      {"TakeKey", [](Ui& ui) { return TakeKey(ui); }},
  };
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 12, 1, 14), 1);
  ui().console.Put(" line");
  ui().console.GotoXY(1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{20, 3}}) {
      terminal().AddResize(columns, rows);
      terminal().AddKeys({kKeyEnter, kKeyEsc, KeyForChar('a')});
      terminal().AddPointerAtCell(10, 5, 1);  // a click on the reference cell
      terminal().AddPointerAtCell(10, 5, 0);
      terminal().AddPointerAtCell(10, 5, 2);  // the right button pressed and held
      terminal().AddIdle(1);
      EXPECT_EQ(PollEvent(ui(), 1, 1), 0) << columns << " x " << rows;
      EXPECT_TRUE(ScreenHidden(ui()));
      terminal().WaitForInput(1);
    }
    terminal().AddResize(80, 25);
    terminal().AddKey(KeyForChar('k'));
    EXPECT_EQ(c.wait(ui()), KeyForChar('k'));
    EXPECT_FALSE(ScreenHidden(ui()));
    EXPECT_EQ(ui().pointer.buttons, 0) << "the held button went unseen: it counts as up";
    if (!terminal().ScriptExhausted()) terminal().PopInput();  // the key the peeks leave queued
    EXPECT_TRUE(terminal().ScriptExhausted());
  }
}

TEST_F(InputLoopTest, AScanIsNotCancelledByAnEscTypedWhileTheScreenIsHidden) {
  terminal().AddResize(70, 20);
  terminal().AddKey(kKeyEsc);
  terminal().AddIdle(1);
  EXPECT_FALSE(ScanKeyWaiting(ui()));
  terminal().WaitForInput(1);
  terminal().AddResize(80, 25);
  terminal().AddKey(kKeyEsc);
  EXPECT_TRUE(ScanKeyWaiting(ui()));
  EXPECT_EQ(TakeKey(ui()), kKeyEsc);
}

// The wait sleeps while the screen is hidden, rather than spinning on what it drops.
TEST_F(InputLoopTest, TheWaitSleepsThroughTheHiddenScreenAndTakesTheFirstKeyAfterIt) {
  terminal().AddResize(60, 20);
  terminal().AddKeys({kKeyEnter, kKeyDown});
  terminal().AddIdle(3000);
  terminal().AddKey(kKeyUp);
  terminal().AddResize(80, 25);
  terminal().AddKey(KeyForChar('q'));
  const std::int64_t before = screen_.clock.NowMs();
  EXPECT_EQ(WaitEvent(ui(), 1, 1), KeyForChar('q'));
  EXPECT_EQ(screen_.clock.NowMs() - before, 3000);
  EXPECT_TRUE(terminal().ScriptExhausted());
}

}  // namespace
}  // namespace velmorandet
