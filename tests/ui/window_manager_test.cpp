/*
 * Opens, selects, clears and closes windows on an 80 by 25 test screen and checks cells,
 * attributes, text state and pointer against worked-out positions. Opening a window saves the
 * cells it will cover, shadow included, and raises the depth by one; closing the top window puts
 * the cells and the earlier text state back. Many tests therefore copy the screen first and
 * compare it after closing. Levels count from 1, and the arrays in ui.windows are indexed by
 * level. The growth tests use a clock that records each pause, and WindowScope is tested as the
 * owner of one window.
 */
#include "ui/window_manager.h"

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "ui/pointer.h"

namespace velmorandet {
namespace {

using testing::TestScreen;

// The character code that fills the start-up screen. The shadow checks use it too, because a
// shadow changes the attribute of a cell and keeps its character.
constexpr std::uint8_t kShade = 177;

class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitWindows(ui()), 1); }
  Ui& ui() { return screen_.ui; }
  // Copies the 2000 cells, characters and attributes, so that two screens can be compared with one
  // EXPECT_EQ.
  std::vector<Cell> AllCells() const { return screen_.ui.console.ReadRect(1, 1, 80, 25); }
  TestScreen screen_;
};

TEST_F(WindowManagerTest, StartUpScreenIsShadedWithTheProductNameInDarkGrey) {
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      // The name takes eleven cells, columns 68 to 78 of the last row. They are left out here and
      // checked below with their own attribute, 8 instead of 7.
      const bool name = y == 25 && x >= 68 && x <= 78;
      if (name) continue;
      ASSERT_EQ(screen_.Char(x, y), kShade) << x << "," << y;
      ASSERT_EQ(screen_.Attr(x, y), 7) << x << "," << y;
    }
  }
  EXPECT_EQ(screen_.Text(68, 25, 11), "Velmorandet");
  for (int x = 68; x <= 78; ++x) EXPECT_EQ(screen_.Attr(x, 25), 8);
  EXPECT_EQ(WindowDepth(ui()), 0);
}

TEST_F(WindowManagerTest, MainMenuPanelGeometry) {
  const std::string title = " VELMORANDET Personal Reference DataBank v1.0 ";
  ASSERT_EQ(OpenPanel(ui(), 3, 75, 3, 15, 1, 14, "  Enter - select command line", title), 1);
  // Background 1 in the high half and foreground 14 in the low half: 0x10 + 0x0E. The bit 0x08 is
  // already part of 14, so the high intensity of title and footer gives 0x1E as well.
  const std::uint8_t window_attr = 0x1E;  // yellow on blue
  // Frame: columns 2..76, rows 2..18.
  EXPECT_EQ(screen_.Text(2, 2, 11), "╔══════════");
  EXPECT_EQ(screen_.Text(76, 2, 1), "╗");
  EXPECT_EQ(screen_.Text(2, 18, 1), "╚");
  EXPECT_EQ(screen_.Text(76, 18, 1), "╝");
  for (int y = 3; y <= 17; ++y) {
    EXPECT_EQ(screen_.Text(2, y, 1), "║") << y;
    EXPECT_EQ(screen_.Text(76, y, 1), "║") << y;
  }
  EXPECT_EQ(screen_.Attr(2, 2), window_attr);
  // Separator on row 16 without junctions, footer on row 17 from column 3 in high intensity.
  EXPECT_EQ(screen_.Text(2, 16, 75), "║" + [] {
    std::string s;
    // The line character takes several bytes in the source, so std::string(73, c) cannot repeat
    // it. 73 of them and the two sides make the 75 frame columns.
    for (int i = 0; i < 73; ++i) s += "═";
    return s;
  }() + "║");
  EXPECT_EQ(screen_.Text(3, 17, 30), "  Enter - select command line ");
  EXPECT_EQ(screen_.Attr(3, 17), window_attr | 0x08);
  EXPECT_EQ(screen_.Text(2, 17, 1), "║");
  // Title from column 13, high intensity, over the top line.
  EXPECT_EQ(screen_.Text(12, 2, 48), "═" + title + "═");
  EXPECT_EQ(screen_.Attr(13, 2), window_attr | 0x08);
  EXPECT_EQ(screen_.Attr(12, 2), window_attr);
  // Shadow: columns 77 and 78 of rows 3..18, row 19 from column 4 to 78; characters kept.
  for (int y = 3; y <= 18; ++y) {
    for (int x = 77; x <= 78; ++x) {
      EXPECT_EQ(screen_.Attr(x, y), 8) << x << "," << y;
      EXPECT_EQ(screen_.Char(x, y), kShade);
    }
    EXPECT_EQ(screen_.Attr(79, y), 7) << y;
  }
  // The shadow is shifted one row down and two columns right of the frame. So (77,2), beside the
  // top line, and (3,19), under the bottom left corner, keep the background attribute.
  EXPECT_EQ(screen_.Attr(77, 2), 7);
  for (int x = 4; x <= 78; ++x) EXPECT_EQ(screen_.Attr(x, 19), 8) << x;
  EXPECT_EQ(screen_.Attr(3, 19), 7);
  EXPECT_EQ(screen_.Attr(79, 19), 7);
  EXPECT_EQ(screen_.Attr(4, 20), 7);
  // The text area is the current window, cleared, cursor (1,1).
  const Console& console = ui().console;
  EXPECT_EQ(console.WindowLeft(), 3);
  EXPECT_EQ(console.WindowRight(), 75);
  EXPECT_EQ(console.WindowTop(), 3);
  EXPECT_EQ(console.WindowBottom(), 15);
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  EXPECT_EQ(console.Attr(), window_attr);
  // Row 15 is the last text row. The separator and the footer lie below the text area, so output
  // in the window does not reach them.
  EXPECT_EQ(screen_.Text(3, 15, 73), std::string(73, ' '));
  EXPECT_EQ(screen_.Attr(75, 15), window_attr);
}

// The first four numbers are the text area passed to the opener. fl, ft, fr and fb are the frame's
// left, top, right and bottom; sr and sb are the right and bottom of the saved rectangle, which
// adds the shadow. Its left and top are those of the frame.
struct EdgeCase {
  const char* name;
  int left, right, top, bottom;
  // Expected frame and saved rectangle.
  int fl, ft, fr, fb, sr, sb;
};

// Takes over SetUp from WindowManagerTest, so every edge case starts as a test of its own on a
// fresh start-up screen.
class WindowEdgeTest : public WindowManagerTest,
                       public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WindowEdgeTest, FrameAndShadowStopAtTheScreenEdges) {
  const EdgeCase& c = GetParam();
  const std::vector<Cell> before = AllCells();
  ASSERT_EQ(OpenTitledBox(ui(), c.left, c.right, c.top, c.bottom, 2, 15, " T "), 1);
  EXPECT_EQ(ui().windows.saved_rect[1].left, c.fl);
  EXPECT_EQ(ui().windows.saved_rect[1].top, c.ft);
  EXPECT_EQ(ui().windows.saved_rect[1].right, c.sr);
  EXPECT_EQ(ui().windows.saved_rect[1].bottom, c.sb);
  const std::uint8_t attr = 0x2F;
  // Corners where there is room for them.
  if (c.fl < c.left && c.ft < c.top) {
    EXPECT_EQ(screen_.Text(c.fl, c.ft, 1), "┌");
  }
  if (c.fl < c.left) {
    EXPECT_EQ(screen_.Text(c.fl, c.ft + 1, 1), "│");
  }
  // With text from column 1 the frame's left column is the text's first column, so a cleared cell
  // is expected where the line would be.
  if (c.fl == c.left) {
    EXPECT_EQ(screen_.Text(c.fl, c.ft + 1, 1), " ");  // no left line
  }
  if (c.fr > c.right) {
    EXPECT_EQ(screen_.Text(c.fr, c.fb - 1, 1), "│");
  }
  // This does not depend on the left line: in LeftEdge the corner is still expected in column 1,
  // below the text.
  if (c.fb > c.bottom) {
    EXPECT_EQ(screen_.Text(c.fl, c.fb, 1), "└");
  }
  EXPECT_EQ(screen_.Attr(c.fr, c.fb), attr);
  // Shadow columns right of the frame and the shadow row.
  for (int x = c.fr + 1; x <= c.sr; ++x) EXPECT_EQ(screen_.Attr(x, c.ft + 1), 8) << x;
  if (c.sr < 80) {
    EXPECT_EQ(screen_.Attr(c.sr + 1, c.ft + 1), 7);
  }
  if (c.sb > c.fb) {
    EXPECT_EQ(screen_.Attr(c.sr, c.sb), 8);
  }
  // With the frame's bottom on row 25 there is no row for the bottom shadow, but the right shadow
  // still reaches down to that row.
  if (c.sb == c.fb && c.fr + 1 <= 80) {
    EXPECT_EQ(screen_.Attr(c.fr + 1, c.fb), 8);
  }
  ASSERT_EQ(CloseWindow(ui()), 1);
  EXPECT_EQ(AllCells(), before);
}

// Away from the edges the frame lies one cell outside the text, and the shadow adds two columns
// and one row. Text columns 10 to 20 give a frame from 9 to 21 and a saved right edge of 23. At an
// edge these values are cut to 1, 80 or 25. The function at the end names the tests, so the case
// names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Edges, WindowEdgeTest,
    ::testing::Values(
        // left 1: no left frame line; frame from column 1.
        EdgeCase{"LeftEdge", 1, 20, 5, 8, 1, 4, 21, 9, 23, 10},
        // top 1: no top frame row.
        EdgeCase{"TopEdge", 10, 20, 1, 4, 9, 1, 21, 5, 23, 6},
        // right frame at 79: one shadow column.
        EdgeCase{"RightFrameAt79", 60, 78, 5, 8, 59, 4, 79, 9, 80, 10},
        // right frame at 80: no right shadow.
        EdgeCase{"RightFrameAt80", 60, 79, 5, 8, 59, 4, 80, 9, 80, 10},
        // frame bottom at 25: no bottom shadow.
        EdgeCase{"BottomFrameAt25", 10, 20, 20, 24, 9, 19, 21, 25, 23, 25}),
    [](const ::testing::TestParamInfo<EdgeCase>& param_info) { return param_info.param.name; });

TEST_F(WindowManagerTest, WindowAtTheTopHasNoTitle) {
  ASSERT_EQ(OpenTitledBox(ui(), 10, 40, 1, 5, 1, 14, " Hidden "), 1);
  // Text starts on screen row 1, which leaves no row for a top line to carry the title. The 31
  // cells are the window's own first row, still blank.
  EXPECT_EQ(screen_.Text(10, 1, 31), std::string(31, ' '));
}

TEST_F(WindowManagerTest, TitleAsWideAsTheFrameIsNotShown) {
  // Frame columns 9..20: 12 cells wide.
  ASSERT_EQ(OpenTitledBox(ui(), 10, 19, 5, 6, 1, 14, "ABCDEFGHIJKL"), 1);
  EXPECT_EQ(screen_.Text(9, 4, 12), "┌──────────┐");
  ASSERT_EQ(CloseWindow(ui()), 1);
  ASSERT_EQ(OpenTitledBox(ui(), 10, 19, 5, 6, 1, 14, "ABCDEFGHIJK"), 1);
  // Eleven characters are one fewer than the frame's width and are shown. They start beside the
  // left corner and cover the right one.
  EXPECT_EQ(screen_.Text(9, 4, 12), "┌ABCDEFGHIJK");  // at least frame column 2
}

TEST_F(WindowManagerTest, FullScreenWindowHasNoFrameSavesAllCellsAndRestoresExactly) {
  ASSERT_EQ(OpenWindow(ui(), 5, 30, 5, 10, 3, 0), 1);
  ui().console.Put("under");
  const std::vector<Cell> before = AllCells();
  ASSERT_EQ(OpenWindow(ui(), 1, 80, 1, 25, 0, 7), 1);
  // save_start[k] is the first free byte after the cells saved for level k. The difference is what
  // level 2 took: 80 * 25 cells of two bytes each.
  EXPECT_EQ(ui().windows.save_start[2] - ui().windows.save_start[1], 4000);
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      ASSERT_EQ(screen_.Char(x, y), ' ') << x << "," << y;
      ASSERT_EQ(screen_.Attr(x, y), 0x07) << x << "," << y;
    }
  }
  ASSERT_EQ(CloseWindow(ui()), 1);
  EXPECT_EQ(AllCells(), before);
  // The word written into window 1 has five letters, so its cursor comes back in column 6.
  EXPECT_EQ(ui().console.WhereX(), 6);  // the text state of window 1 is back
  EXPECT_EQ(ui().console.WindowLeft(), 5);
}

TEST_F(WindowManagerTest, FifteenWindowsThenTheSixteenthIsRefusedAndClosingAllRestores) {
  const std::vector<Cell> background = AllCells();
  const TextState start_state = ui().console.State();
  for (int k = 1; k <= 15; ++k) {
    // Each window lies one cell further right and down than the one before and has other colours,
    // so restoring in the wrong order would show. With its shadow it saves 23 by 7 cells, 322
    // bytes. Fifteen take 4830 bytes, so the refusal below comes from the level limit and not from
    // a full save area.
    ASSERT_EQ(OpenWindow(ui(), 2 + k, 20 + k, 2 + k, 5 + k, k % 8, 15 - k % 8), 1) << k;
    ui().console.Printf("window %d", k);
  }
  const std::vector<Cell> full = AllCells();
  const TextState top_state = ui().console.State();
  EXPECT_EQ(OpenWindow(ui(), 40, 60, 5, 10, 1, 14), 0);
  EXPECT_EQ(OpenPanel(ui(), 40, 60, 5, 10, 1, 14, "f", "t"), 0);
  EXPECT_EQ(WindowDepth(ui()), 15);
  // A refused open must leave cells and text state as they are, so the checks for room have to
  // come before any drawing.
  EXPECT_EQ(AllCells(), full);
  EXPECT_EQ(ui().console.State(), top_state);
  for (int k = 15; k >= 1; --k) ASSERT_EQ(CloseWindow(ui()), 1) << k;
  EXPECT_EQ(CloseWindow(ui()), 0);
  EXPECT_EQ(AllCells(), background);
  EXPECT_EQ(ui().console.State(), start_state);
}

TEST_F(WindowManagerTest, WindowThatDoesNotFitTheSaveAreaIsRefused) {
  // Ten full screens (4000 bytes each) fill the 40000 bytes exactly.
  for (int k = 1; k <= 10; ++k) ASSERT_EQ(OpenWindow(ui(), 1, 80, 1, 25, k % 8, 7), 1) << k;
  EXPECT_EQ(ui().windows.save_start[10], kSaveAreaBytes);
  const std::vector<Cell> full = AllCells();
  // Even this window of two cells is refused, since no byte is left.
  EXPECT_EQ(OpenWindow(ui(), 10, 11, 10, 10, 1, 14), 0);
  EXPECT_EQ(WindowDepth(ui()), 10);
  EXPECT_EQ(AllCells(), full);
  // Closing gives back the 4000 bytes of the top window, just enough for another full screen.
  ASSERT_EQ(CloseWindow(ui()), 1);
  // One full screen of room again, but not more.
  EXPECT_EQ(OpenWindow(ui(), 1, 80, 1, 25, 1, 7), 1);
}

// A scope whose open failed closes nothing: the caller's window stays open, as it was.
TEST_F(WindowManagerTest, AScopeWhoseOpenFailedLeavesTheCallersWindowOpen) {
  struct Case {
    const char* name;
    int windows;              // full-screen windows opened first
    int left, right, top, bottom;  // the window that no longer fits
  };
  // The two cases reach the two separate limits: the number of levels with small windows, and the
  // save area with full screens after only ten levels.
  const Case cases[] = {
      {"fifteen windows open", kMaxWindows, 40, 50, 5, 8},
      {"the save area full", 10, 10, 11, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The windows of the case before are still open here, so the window manager is set up anew.
    ASSERT_EQ(InitWindows(ui()), 1);
    for (int k = 1; k <= c.windows; ++k) {
      // The fifteen windows must stay small enough to save together. Window k covers columns 1 + k
      // to 20 + k and rows 1 to 5 + k, which comes to 10800 bytes in all. The other case takes
      // full screens instead.
      const int right = c.windows == kMaxWindows ? 20 + k : 80;
      const int bottom = c.windows == kMaxWindows ? 5 + k : 25;
      ASSERT_EQ(OpenWindow(ui(), 1 + (right < 80 ? k : 0), right, 1, bottom, k % 8, 7), 1) << k;
    }
    ui().console.Put("caller");
    const std::vector<Cell> before = AllCells();
    const TextState state = ui().console.State();
    // One pass per constructor: plain, with a title, and with footer and title.
    for (int opener = 0; opener < 3; ++opener) {
      const auto try_scope = [&](WindowScope& scope) {
        EXPECT_FALSE(scope.opened()) << opener;
        // Closed twice by hand and once more by the destructor at the end of the block, so a scope
        // that did not remember its failed open would take the caller's window in one of three
        // ways.
        scope.Close();
        scope.Close();
      };
      if (opener == 0) {
        WindowScope scope(ui(), c.left, c.right, c.top, c.bottom, 1, 14);
        try_scope(scope);
      } else if (opener == 1) {
        WindowScope scope(ui(), c.left, c.right, c.top, c.bottom, 1, 14, " t ");
        try_scope(scope);
      } else {
        WindowScope scope(ui(), c.left, c.right, c.top, c.bottom, 1, 14, "f", " t ");
        try_scope(scope);
      }
    }
    EXPECT_EQ(WindowDepth(ui()), c.windows);
    EXPECT_EQ(AllCells(), before);
    EXPECT_EQ(ui().console.State(), state);
  }
}

TEST_F(WindowManagerTest, AScopeClosesItsOwnWindowOnceAndOnlyWhileItIsOnTop) {
  ASSERT_EQ(OpenWindow(ui(), 5, 30, 5, 10, 1, 14), 1);
  const std::vector<Cell> caller = AllCells();
  {
    // No Close call: the destructor at the end of the block closes this window.
    const WindowScope inner(ui(), 10, 40, 8, 12, 3, 0, " inner ");
    ASSERT_TRUE(inner.opened());
    EXPECT_EQ(WindowDepth(ui()), 2);
  }
  EXPECT_EQ(WindowDepth(ui()), 1);
  EXPECT_EQ(AllCells(), caller);
  {
    WindowScope inner(ui(), 10, 40, 8, 12, 3, 0, "f", " t ");
    ASSERT_TRUE(inner.opened());
    // Closed by someone else: the scope must not close the caller's window in its place.
    ASSERT_EQ(CloseWindow(ui()), 1);
  }
  EXPECT_EQ(WindowDepth(ui()), 1);
  {
    WindowScope inner(ui(), 10, 40, 8, 12, 3, 0);
    ASSERT_TRUE(inner.opened());
    // After an explicit Close the destructor has nothing left to do. If it closed again, the depth
    // after the block would be 0.
    inner.Close();
    EXPECT_EQ(WindowDepth(ui()), 1);
  }
  EXPECT_EQ(WindowDepth(ui()), 1);
  EXPECT_EQ(AllCells(), caller);
}

// A clock that records the console at every sleep, to watch GrowFill.
class RecordingClock : public FakeClock {
 public:
  // Keeps only a pointer, so the console must outlive the sleeps. Without this call the clock
  // records the lengths of the pauses and no shots.
  void Watch(const Console* console) { console_ = console; }
  // Records the console as it stands when the pause begins, which is the state after the step just
  // drawn. The copy is taken by value, so later steps do not change it.
  void SleepMs(int ms) override {
    FakeClock::SleepMs(ms);
    sleeps.push_back(ms);
    if (console_ != nullptr) shots.push_back(*console_);
  }
  std::vector<int> sleeps;
  std::vector<Console> shots;

 private:
  const Console* console_ = nullptr;
};

TEST(GrowFillTest, BlackWindowGrowsInBrownFromItsCentreAndEndsBlack) {
  VirtualTerminal terminal;
  FakeSpeaker speaker;
  RecordingClock clock;
  Ui ui(terminal, clock, speaker);
  clock.Watch(&ui.console);
  ASSERT_EQ(InitWindows(ui), 1);
  // Frame 9..21 x 4..10: 6 steps from the centre (15,7), 4 ms each (small window).
  ASSERT_EQ(OpenWindow(ui, 10, 20, 5, 9, 0, 14), 1);
  // The frame is 13 columns by 7 rows, so the sides are reached after 6 steps and the top and
  // bottom after 3. The longer way sets the number of pauses.
  ASSERT_EQ(clock.sleeps, std::vector<int>(6, 4));
  // After the first step the rectangle covers columns 14 to 16 and rows 6 to 8.
  const Console& first = clock.shots.front();
  EXPECT_EQ(first.At(15, 7).attr, 0x6E);  // brown background, yellow
  EXPECT_EQ(first.At(14, 6).attr, 0x6E);
  EXPECT_EQ(first.At(13, 7).attr, 7);  // not reached yet
  EXPECT_EQ(clock.shots.back().At(9, 4).attr, 0x6E);
  // While growing, the black window has background 6, so 0x6E. The last shot still shows it; the
  // real attribute 0x0E is set after the last pause.
  EXPECT_EQ(ui.console.At(15, 7).attr, 0x0E);
  EXPECT_EQ(ui.console.Attr(), 0x0E);
}

// Each step reaches the terminal before its pause: the user sees the window grow.
TEST(GrowFillTest, EveryStepIsShownBeforeItsPause) {
  RecordingClock clock;
  VirtualTerminal terminal(false, &clock);
  FakeSpeaker speaker;
  Ui ui(terminal, clock, speaker);
  ASSERT_EQ(InitWindows(ui), 1);
  struct Shown {
    Console console;
    std::int64_t ms;
  };
  std::vector<Shown> shown;
  // Set after InitWindows, so only what OpenWindow presents is collected, together with the
  // clock's time at that moment.
  terminal.on_present = [&](const Console& console) { shown.push_back({console, clock.NowMs()}); };
  // Frame 9..21 x 4..10 from the centre (15,7): the rectangle after step k is 15-k..15+k wide
  // (at most the frame) and 7-k..7+k high.
  const std::int64_t start_ms = clock.NowMs();
  ASSERT_EQ(OpenWindow(ui, 10, 20, 5, 9, 0, 14), 1);
  // Six steps, six presentations. The change to the black background comes after the last one and
  // is not presented by OpenWindow.
  ASSERT_EQ(shown.size(), 6u);
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const Console& c = shown[static_cast<std::size_t>(k - 1)].console;
    // Step 1 is shown at 0 ms and step 6 at 20 ms. If the pause came before the presentation, the
    // times would be 4 ms later.
    EXPECT_EQ(shown[static_cast<std::size_t>(k - 1)].ms - start_ms, 4 * (k - 1));
    // At k = 4 this gives columns 11 to 19 and rows 4 to 10: the height has already stopped at the
    // frame while the width still grows.
    const int left = std::max(15 - k, 9), right = std::min(15 + k, 21);
    const int top = std::max(7 - k, 4), bottom = std::min(7 + k, 10);
    EXPECT_EQ(c.At(left, top).attr, 0x6E);
    EXPECT_EQ(c.At(right, bottom).attr, 0x6E);
    if (left > 9) {
      EXPECT_EQ(c.At(left - 1, 7).attr, 7);  // not reached yet
    }
    if (bottom < 10) {
      EXPECT_EQ(c.At(15, bottom + 1).attr, 7);
    }
  }
  EXPECT_TRUE(terminal.ScriptExhausted());
}

TEST(GrowFillTest, LargerWindowsTakeShorterSteps) {
  struct Case {
    int left, right, top, bottom, step_ms;
  };
  // Text areas of 73 by 13, 31 by 6 and 11 by 6 cells take pauses of 1, 2 and 4 ms. The last two
  // differ in width only.
  for (const Case& c : {Case{3, 75, 3, 15, 1}, Case{10, 40, 5, 10, 2}, Case{10, 20, 5, 10, 4}}) {
    VirtualTerminal terminal;
    FakeSpeaker speaker;
    RecordingClock clock;
    Ui ui(terminal, clock, speaker);
    // Opened on a new Ui without InitWindows. Watch is not called either, as only the pauses
    // matter here.
    ASSERT_EQ(OpenWindow(ui, c.left, c.right, c.top, c.bottom, 1, 14), 1);
    ASSERT_FALSE(clock.sleeps.empty());
    for (int ms : clock.sleeps) EXPECT_EQ(ms, c.step_ms) << c.left << "," << c.right;
  }
}

TEST_F(WindowManagerTest, ClearFromBlanksBelowAndToTheRowEnd) {
  ASSERT_EQ(OpenWindow(ui(), 10, 19, 5, 8, 1, 14), 1);
  for (int i = 0; i < 3; ++i) ui().console.Put("abcdefghij");
  // One character short of the row, so the cursor stays inside the last row and the text above is
  // not moved.
  ui().console.Put("abcdefghi");
  // The arguments are the row and then the column, both counted from 1 in the window, unlike
  // GotoXY, which takes the column first.
  ClearFrom(ui(), 9, 1);  // beyond the height: nothing
  ClearFrom(ui(), 1, 11);  // beyond the width: nothing
  EXPECT_EQ(screen_.Text(10, 8, 10), "abcdefghi ");
  // Row 2 keeps its first three characters, the rest of it and rows 3 and 4 are cleared, and the
  // cursor stays at the place given.
  ClearFrom(ui(), 2, 4);
  EXPECT_EQ(screen_.Text(10, 5, 10), "abcdefghij");
  EXPECT_EQ(screen_.Text(10, 6, 10), "abc       ");
  EXPECT_EQ(screen_.Text(10, 7, 10), std::string(10, ' '));
  EXPECT_EQ(screen_.Text(10, 8, 10), std::string(10, ' '));
  EXPECT_EQ(ui().console.WhereX(), 4);
  EXPECT_EQ(ui().console.WhereY(), 2);
  ClearFrom(ui(), 0, -3);  // counts as (1,1): the whole window
  EXPECT_EQ(screen_.Text(10, 5, 10), std::string(10, ' '));
}

TEST_F(WindowManagerTest, PutTextAtWrapsInsideTheWindowAndIgnoresOutOfRange) {
  ASSERT_EQ(OpenWindow(ui(), 10, 19, 5, 8, 1, 14), 1);
  // Row 2, column 8 is screen cell (17,6). Three letters fit before the right edge, and the other
  // four continue on the next row of the window.
  PutTextAt(ui(), 2, 8, "wrapped");
  EXPECT_EQ(screen_.Text(17, 6, 3), "wra");
  EXPECT_EQ(screen_.Text(10, 7, 4), "pped");
  // The window has 4 rows and 10 columns, so row 5 and column 11 are each one too far and nothing
  // is written.
  PutTextAt(ui(), 5, 1, "no");
  PutTextAt(ui(), 1, 11, "no");
  EXPECT_EQ(screen_.Text(10, 5, 10), std::string(10, ' '));
}

TEST_F(WindowManagerTest, SelectedWindowContinuesWhereItsOutputStopped) {
  ASSERT_EQ(OpenWindow(ui(), 5, 30, 3, 10, 1, 14), 1);
  ui().console.Put("first ");
  ASSERT_EQ(OpenWindow(ui(), 40, 60, 3, 10, 4, 15), 1);
  ui().console.Put("top");
  // Level 0 is the screen without a window and cannot be selected.
  EXPECT_EQ(SelectWindow(ui(), 0), 0);
  // Selecting brings back the text state of window 1 and must also keep that of window 2, whose
  // cursor has to be in column 4 again after the return.
  ASSERT_EQ(SelectWindow(ui(), 1), 1);
  ui().console.Put("second ");
  ASSERT_EQ(ReturnToTopWindow(ui()), 1);
  EXPECT_EQ(ui().console.WhereX(), 4);
  EXPECT_EQ(ui().console.WindowLeft(), 40);
  ui().console.Put("!");
  // The second selection starts behind the text of the first one, so returning to the top window
  // must have kept the cursor of window 1.
  ASSERT_EQ(SelectWindow(ui(), 1), 1);
  ui().console.Put("third");
  ASSERT_EQ(ReturnToTopWindow(ui()), 1);
  EXPECT_EQ(screen_.Text(5, 3, 18), "first second third");
  EXPECT_EQ(screen_.Attr(5, 3), 0x1E);
  EXPECT_EQ(screen_.Text(40, 3, 4), "top!");
}

struct ColourCase {
  const char* name;
  std::uint8_t attr_before;
  int background, foreground;
  std::uint8_t window_attr;
};

// googletest finds this function by its argument type and prints the case name in messages,
// instead of the bytes of the struct.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class WindowColourTest : public WindowManagerTest,
                         public ::testing::WithParamInterface<ColourCase> {};

TEST_P(WindowColourTest, FrameAndTextAreaTakeTheWindowAttribute) {
  const ColourCase& c = GetParam();
  // Set before opening, because a window opened with both colours 0 takes its foreground from
  // here. It is also the value that must be back after closing.
  ui().console.SetAttr(c.attr_before);
  ASSERT_EQ(OpenWindow(ui(), 10, 20, 5, 8, c.background, c.foreground), 1);
  EXPECT_EQ(ui().console.Attr(), c.window_attr);
  EXPECT_EQ(screen_.Attr(9, 4), c.window_attr);    // top-left corner
  EXPECT_EQ(screen_.Attr(21, 9), c.window_attr);   // bottom-right corner
  EXPECT_EQ(screen_.Attr(15, 6), c.window_attr);   // text area
  EXPECT_EQ(ui().windows.state[1].attr, c.window_attr);
  ASSERT_EQ(CloseWindow(ui()), 1);
  EXPECT_EQ(ui().console.Attr(), c.attr_before);
}

// The window attribute is background times 16 plus foreground, with 128 added for blinking: 2 * 16
// + 12 + 128 is 0xAC. Of background 9 only the low three bits count, which leaves 1, so 0x1F.
INSTANTIATE_TEST_SUITE_P(
    Colours, WindowColourTest,
    ::testing::Values(
        ColourCase{"YellowOnBlue", 0x07, 1, 14, 0x1E},
        // Both 0: the current foreground stays, on black.
        ColourCase{"BothZeroKeepTheForeground", 0x3C, 0, 0, 0x0C},
        // One of them 0: both are set all the same.
        ColourCase{"BlackOnRed", 0x3C, 4, 0, 0x40},
        ColourCase{"YellowOnBlack", 0x3C, 0, 14, 0x0E},
        ColourCase{"BlinkingLightRedOnGreen", 0x07, 2, 12 + 128, 0xAC},
        // Backgrounds use the values 0 to 7 only.
        ColourCase{"BackgroundNine", 0x07, 9, 15, 0x1F}),
    [](const ::testing::TestParamInfo<ColourCase>& param_info) { return param_info.param.name; });

TEST_F(WindowManagerTest, ReturnToTopWindowWithoutASelectionKeepsTheLevelsBelow) {
  const TextState start_state = ui().console.State();
  ASSERT_EQ(OpenWindow(ui(), 5, 30, 3, 10, 1, 14), 1);
  ui().console.Put("text");
  EXPECT_EQ(SelectWindow(ui(), 16), 0);  // there are 15 levels at most
  // With no other window selected there is nothing to return from. The state kept for the level
  // below must stay untouched, or the close below would bring back the wrong one.
  ASSERT_EQ(ReturnToTopWindow(ui()), 1);
  EXPECT_EQ(ui().console.WindowLeft(), 5);
  ASSERT_EQ(CloseWindow(ui()), 1);
  EXPECT_EQ(ui().console.State(), start_state);
}

// Every window operation hides the pointer, confines it to the top window's text area and puts
// it on the cursor's cell (counted from the top window's corner).
TEST(PointerFittingTest, EveryWindowOperationFitsThePointerToTheTopWindow) {
  TestScreen screen(true);
  Ui& ui = screen.ui;
  ASSERT_EQ(InitWindows(ui), 1);
  struct Step {
    const char* name;
    std::function<void()> operation;
    // The first rectangle lists left, top, right and bottom, while the open calls take left,
    // right, top and bottom.
    ScreenRect area;           // the confinement, as a text area
    int column, row;           // the pointer's screen cell afterwards
  };
  const ScreenRect whole_screen{1, 1, 80, 25};
  const ScreenRect first{10, 5, 40, 12};
  const ScreenRect second{50, 15, 70, 20};
  // The steps build on each other, so their order matters. Writing two letters at row 3, column 4
  // leaves the cursor in column 6, which is screen cell (15,7). Selecting window 1 brings back its
  // cursor at column 2, row 5; counted from the corner (50,15) of the top window this is (51,19).
  // The last close returns to the start-up state, with the cursor just behind the name on row 25.
  const Step steps[] = {
      {"open", [&] { OpenWindow(ui, 10, 40, 5, 12, 1, 14); }, first, 10, 5},
      {"put text", [&] { PutTextAt(ui, 3, 4, "ab"); }, first, 15, 7},
      {"clear", [&] { ClearFrom(ui, 5, 2); }, first, 11, 9},
      {"open another", [&] { OpenTitledBox(ui, 50, 70, 15, 20, 2, 15, " T "); }, second, 50, 15},
      {"select the first", [&] { SelectWindow(ui, 1); }, second, 51, 19},
      {"back to the top", [&] { ReturnToTopWindow(ui); }, second, 50, 15},
      {"close the top", [&] { CloseWindow(ui); }, first, 11, 9},
      {"close the last", [&] { CloseWindow(ui); }, whole_screen, 79, 25},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Shown again before each step, so that finding it hidden afterwards is the work of that step.
    ShowPointer(ui);
    step.operation();
    const PointerState& pointer = ui.pointer;
    EXPECT_FALSE(pointer.visible);
    EXPECT_FALSE(screen.terminal.PointerVisible());
    // A cell is 8 pixels wide and high, and the limits stay one pixel inside the area: columns 10
    // to 40 give x from 73 to 319.
    EXPECT_EQ(pointer.min_x, (step.area.left - 1) * 8 + 1);
    EXPECT_EQ(pointer.max_x, step.area.right * 8 - 1);
    EXPECT_EQ(pointer.min_y, (step.area.top - 1) * 8 + 1);
    EXPECT_EQ(pointer.max_y, step.area.bottom * 8 - 1);
    EXPECT_EQ(pointer.x / 8 + 1, step.column);
    EXPECT_EQ(pointer.y / 8 + 1, step.row);
  }
}

TEST_F(WindowManagerTest, TextMarginMovesTheLeftEdgeOnly) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 3, 10, 1, 14), 1);
  // The margin moves the left edge from column 10 to 21, eleven columns to the right, and leaves
  // the other edges alone.
  SetTextMargin(ui(), 13);
  EXPECT_EQ(ui().console.WindowLeft(), 21);
  EXPECT_EQ(ui().console.WindowRight(), 40);
  EXPECT_EQ(ui().console.WindowTop(), 3);
  EXPECT_EQ(ui().console.WindowBottom(), 10);
  // TopWindowArea still gives the full text area, so the original left edge is not lost while a
  // margin is set.
  EXPECT_EQ(TopWindowArea(ui()).left, 10);
  ResetTextMargin(ui());
  EXPECT_EQ(ui().console.WindowLeft(), 10);
}

}  // namespace
}  // namespace velmorandet
