#include "ui/key_wait.h"

#include <utility>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "ui/input_loop.h"
#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

using testing::TestScreen;

// A window whose cursor stands at window cell (5, 3), screen cell (14, 7), with the pointer
// resting elsewhere in it.
class KeyWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitWindows(screen_.ui), 1);
    ASSERT_EQ(OpenWindow(screen_.ui, 10, 40, 5, 12, 1, 14), 1);
    FitPointerToWindow(screen_.ui);
    MovePointer(screen_.ui, (20 - 1) * 8, (10 - 1) * 8);
    screen_.ui.console.GotoXY(5, 3);
  }
  TestScreen screen_{true};
};

TEST_F(KeyWaitTest, ThePointerOffTheCursorMakesNoKeyAndIsPutOnTheCursorCell) {
  screen_.terminal.AddIdle(10);
  screen_.terminal.AddKey(KeyForChar('k'));
  // The plain input loop takes the resting pointer for a joystick pushed toward it.
  EXPECT_EQ(WaitEvent(screen_.ui, 5, 3), kKeyDown);
  MovePointer(screen_.ui, (20 - 1) * 8, (10 - 1) * 8);
  EXPECT_EQ(WaitAtCursor(screen_.ui), KeyForChar('k'));
  EXPECT_EQ(screen_.ui.pointer.x / 8 + 1, 14);
  EXPECT_EQ(screen_.ui.pointer.y / 8 + 1, 7);
}

TEST_F(KeyWaitTest, TheButtonsStillGiveEnterAndEsc) {
  for (const auto& [buttons, key] : {std::pair{1, kKeyEnter}, std::pair{2, kKeyEsc}}) {
    screen_.terminal.AddPointerAtCell(14, 7, buttons);
    screen_.terminal.AddPointerAtCell(14, 7, 0);
    EXPECT_EQ(WaitAtCursor(screen_.ui), key) << "buttons " << buttons;
  }
}

}  // namespace
}  // namespace velmorandet
