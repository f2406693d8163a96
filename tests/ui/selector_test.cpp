#include "ui/selector.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

using testing::TestScreen;

const char* const kMenuLines[] = {
    " SHOW_DICTIONARY", " SHOW_OBJECT", " SHOW_BUFFER", " LIST_BUFFER", " CHANGE_BUFFER",
    " CLEAR_BUFFER",    " SELECT_REF",  " I/O_BLOCK",   " DOS_SHELL",   " SYSTEM",
    " QUIT"};

class SelectorTest : public ::testing::Test {
 protected:
  explicit SelectorTest(bool has_pointer = false) : screen_(has_pointer) {}
  void SetUp() override { ASSERT_EQ(InitWindows(ui()), 1); }
  Ui& ui() { return screen_.ui; }
  VirtualTerminal& terminal() { return screen_.terminal; }

  // The main menu: eleven command lines in rows 2..12 of a 13-row panel, cursor on row 2.
  void OpenMainMenu() {
    ASSERT_EQ(OpenPanel(ui(), 3, 75, 3, 15, 1, 14, "  Enter - select command line", " M "), 1);
    ui().console.Put("\n\r");
    for (const char* line : kMenuLines) ui().console.Printf("%s\n\r", line);
    ui().console.GotoXY(1, 2);
  }

  TestScreen screen_;
};

TEST_F(SelectorTest, UpFromTheFirstCommandSkipsTheBlankRowsToQuitAndDownComesBack) {
  OpenMainMenu();
  terminal().AddKeys({kKeyUp, kKeyEnter});
  int row = 0;
  KeyCode key = 0;
  std::optional<std::string> line = SelectLine(ui(), &row, &key);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(row, 12);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(line->substr(0, 6), " QUIT ");
  EXPECT_EQ(line->size(), 72u);  // the window's last column is dropped

  terminal().AddKeys({kKeyDown, kKeyEnter});
  line = SelectLine(ui(), &row, &key);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(row, 2);
  EXPECT_EQ(line->substr(0, 17), " SHOW_DICTIONARY ");
}

TEST_F(SelectorTest, RowOfFrameCharactersOnlyIsSkipped) {
  ASSERT_EQ(OpenWindow(ui(), 10, 30, 5, 9, 1, 14), 1);
  ui().console.Put(" one\n\r");
  ui().console.Put("\xCD\xCD\xCD\xBA\n\r");  // frame characters only
  ui().console.Put(" two\n\r");
  ui().console.GotoXY(1, 1);
  terminal().AddKeys({kKeyDown, kKeyEnter});
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(row, 3);
}

TEST_F(SelectorTest, EscLeavesTheOutputsUnwrittenAndNoWindowChoosesNothing) {
  int row = -7;
  KeyCode key = 0x1234;
  EXPECT_FALSE(SelectLine(ui(), &row, &key).has_value());  // no window open
  OpenMainMenu();
  terminal().AddKeys({kKeyDown, kKeyEsc});
  EXPECT_FALSE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(row, -7);
  EXPECT_EQ(key, 0x1234);
  int word = -3;
  EXPECT_FALSE(SelectWord(ui(), &row, &word, &key).has_value());
  EXPECT_EQ(word, -3);
  EXPECT_EQ(row, -7);
}

TEST_F(SelectorTest, LastColumnIsDroppedAndOtherKeysEndTheSelection) {
  ASSERT_EQ(OpenWindow(ui(), 10, 19, 5, 7, 1, 14), 1);
  ui().console.Put("abcdefghiZ");  // fills the row; Z is in the last column
  ui().console.GotoXY(4, 1);
  for (KeyCode ending : {kKeyPgDn, kKeyPgUp, kKeyF1, kKeyDel, KeyForChar('x'), kKeyEnter}) {
    terminal().AddKeys({kKeyLeft, kKeyRight, kKeyRight, ending});
    int row = 0;
    KeyCode key = 0;
    const std::optional<std::string> line = SelectLine(ui(), &row, &key);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, "abcdefghi");
    EXPECT_EQ(key, ending);
    EXPECT_EQ(row, 1);
  }
}

TEST_F(SelectorTest, LeftAndRightMoveTheColumnTheCursorTakesWhenTheHighlightMoves) {
  ASSERT_EQ(OpenWindow(ui(), 10, 19, 5, 7, 1, 14), 1);  // 10 columns
  ui().console.Put(" one\n\r two");
  ui().console.GotoXY(9, 1);
  terminal().AddKeys({kKeyRight, kKeyRight, kKeyRight, kKeyLeft, kKeyDown, kKeyEnter});
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(row, 2);
  EXPECT_EQ(ui().console.WhereX(), 9);  // 9, 10, not beyond the last column, back to 9
  EXPECT_EQ(ui().console.WhereY(), 2);
  terminal().AddKeys({kKeyLeft, kKeyUp, kKeyEnter});
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(ui().console.WhereX(), 8);
  EXPECT_EQ(ui().console.WhereY(), 1);
}

// A terminal that keeps a copy of the console at every Present.
class SnapshotTerminal : public VirtualTerminal {
 public:
  using VirtualTerminal::VirtualTerminal;
  void Present(const Console& console) override {
    VirtualTerminal::Present(console);
    shots.push_back(console);
    pointer_shown.push_back(PointerVisible());
  }
  std::vector<Console> shots;
  std::vector<bool> pointer_shown;
};

TEST(SelectorHighlightTest, RowIsShownWithTheWindowAttributeHalvesExchangedThenRestored) {
  FakeClock clock;
  FakeSpeaker speaker;
  SnapshotTerminal terminal(true, &clock);
  Ui ui(terminal, clock, speaker);
  ASSERT_EQ(InitWindows(ui), 1);
  ASSERT_EQ(OpenWindow(ui, 10, 19, 5, 7, 1, 14 + 128), 1);  // blinking yellow on blue: 0x9E
  ui.console.Put(" item");
  ui.console.GotoXY(1, 1);
  terminal.AddIdle(10);
  terminal.AddKey(kKeyEnter);
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui, &row, &key).has_value());
  ASSERT_EQ(terminal.shots.size(), 1u);
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(terminal.shots[0].At(x, 5).attr, 0xE9) << x;
  EXPECT_EQ(terminal.shots[0].At(10, 6).attr, 0x9E);
  EXPECT_TRUE(terminal.pointer_shown[0]);
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(ui.console.At(x, 5).attr, 0x9E) << x;
  EXPECT_FALSE(terminal.PointerVisible());
}

TEST_F(SelectorTest, SelectWordStartsOnTheKeptIndexAndLeavesTheCursorBeforeTheWord) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 8, 1, 14), 1);
  ui().console.Put(" 12345 678");
  ui().console.GotoXY(1, 1);
  ui().word_index = 2;
  terminal().AddKeys({kKeyLeft, kKeyLeft, kKeyEnter});
  int row = 0, word = 0;
  KeyCode key = 0;
  const std::optional<std::string> text = SelectWord(ui(), &row, &word, &key);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "12345");
  EXPECT_EQ(word, 1);
  EXPECT_EQ(ui().word_index, 1);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(ui().console.WhereX(), 1);
  EXPECT_EQ(ui().console.WhereY(), 1);
}

TEST_F(SelectorTest, SelectWordMovesAcrossWordsAndSkipsBlankRows) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 9, 1, 14), 1);
  ui().console.Put(" 11 22 33\n\r\n\r 44 55");
  ui().console.GotoXY(1, 1);
  // Right twice to 33, Right on the last word ignored, Down skips the blank row and clamps the
  // index to the two words there; Left, Right.
  terminal().AddKeys({kKeyRight, kKeyRight, kKeyRight, kKeyDown, kKeyLeft, kKeyRight, kKeyEnter});
  int row = 0, word = 0;
  KeyCode key = 0;
  std::optional<std::string> text = SelectWord(ui(), &row, &word, &key);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "55");
  EXPECT_EQ(row, 3);
  EXPECT_EQ(word, 2);
  EXPECT_EQ(ui().console.WhereX(), 4);  // the blank before " 55"
  terminal().AddKeys({kKeyDown, kKeyDel});  // rows 4, 5 blank: wraps to row 1
  text = SelectWord(ui(), &row, &word, &key);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "22");
  EXPECT_EQ(row, 1);
  EXPECT_EQ(key, kKeyDel);
}

TEST_F(SelectorTest, WithoutAPointerTheInputLoopReturnsKeysAndIgnoresPointerReports) {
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

TEST_F(SelectorTest, WaitEventShowsTheScreenAndSleepsWhenNothingIsPending) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 8, 1, 14), 1);
  terminal().AddIdle(5000);
  terminal().AddKey(kKeyEnter);
  const std::int64_t before = screen_.clock.NowMs();
  EXPECT_EQ(WaitEvent(ui(), 1, 1), kKeyEnter);
  EXPECT_EQ(screen_.clock.NowMs() - before, 5000);
  EXPECT_EQ(terminal().Presents(), 1);
}

TEST_F(SelectorTest, PresentScreenNoticesCursorMoves) {
  PresentScreen(ui());
  const int presents = terminal().Presents();
  PresentScreen(ui());
  EXPECT_EQ(terminal().Presents(), presents);
  ui().console.GotoXY(5, 5);
  PresentScreen(ui());
  EXPECT_EQ(terminal().Presents(), presents + 1);
}

TEST_F(SelectorTest, ScanKeyWaitingLeavesTheKeyQueuedAndLooksPastPointerReports) {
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

TEST_F(SelectorTest, ScanKeyWaitingAsksTheTerminalAtMostEveryInterval) {
  ui().scan_poll_interval_ms = 5;
  terminal().AddKey(kKeyEsc);
  EXPECT_TRUE(ScanKeyWaiting(ui()));
  EXPECT_FALSE(ScanKeyWaiting(ui()));  // asked too soon: not asked
  screen_.clock.Advance(5);
  EXPECT_TRUE(ScanKeyWaiting(ui()));
}

class PointerSelectorTest : public SelectorTest {
 protected:
  PointerSelectorTest() : SelectorTest(true) {}
};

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

TEST_F(PointerSelectorTest, HeldButtonsAreStatesLeftEnterRightEscAtEveryCall) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 12, 1, 14), 1);
  ui().console.Put(" line");
  ui().console.GotoXY(1, 1);
  terminal().AddPointerAtCell(10, 5, 1);
  terminal().AddIdle(10);  // no further report: the button stays down
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(WaitEvent(ui(), 1, 1), kKeyEnter);
    EXPECT_EQ(ui().last_pointer_key, kKeyEnter);
    EXPECT_EQ(PeekEvent(ui()), kKeyEnter);
    int row = 0;
    KeyCode key = 0;
    ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
    EXPECT_EQ(key, kKeyEnter);
  }
  terminal().WaitForInput(-1);
  terminal().AddPointerAtCell(10, 5, 2);
  int row = 0;
  KeyCode key = 0;
  EXPECT_FALSE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(ui().last_pointer_key, kKeyEsc);
}

// A quick click reaches the program as a press and its release queued together.
TEST_F(PointerSelectorTest, QuickClickGivesItsButtonsKeyAndThenNothingMore) {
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

TEST_F(PointerSelectorTest, HighlightFollowsTheMouseToItsRowAndAClickThereChoosesIt) {
  OpenMainMenu();  // window row r is screen row r + 2; SHOW_DICTIONARY on screen row 4
  std::vector<int> highlighted;
  terminal().on_present = [&](const Console& console) {
    for (int y = 3; y <= 15; ++y) {
      if (console.At(3, y).attr == 0xE1) highlighted.push_back(y);
    }
  };
  terminal().AddPointerAtCell(20, 10, 0);  // one report, six rows down: SELECT_REF
  terminal().AddIdle(10);
  terminal().AddPointerAtCell(20, 10, 1);
  terminal().AddPointerAtCell(20, 10, 0);
  int row = 0;
  KeyCode key = 0;
  const std::optional<std::string> line = SelectLine(ui(), &row, &key);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(highlighted, std::vector<int>{10});  // shown once, already under the mouse
  EXPECT_EQ(row, 8);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(line->substr(0, 12), " SELECT_REF ");
  EXPECT_FALSE(terminal().PointerVisible());
}

TEST_F(PointerSelectorTest, ClickChoosesTheLineClickedAfterTheKeysMovedTheHighlightAway) {
  OpenMainMenu();
  terminal().AddPointerAtCell(20, 12, 0);  // DOS_SHELL, window row 10
  terminal().AddIdle(10);
  terminal().AddKeys({kKeyUp, kKeyUp});
  terminal().AddPointerAtCell(20, 12, 1);  // pressed where the mouse rests
  int row = 0;
  KeyCode key = 0;
  const std::optional<std::string> line = SelectLine(ui(), &row, &key);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(row, 10);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(line->substr(0, 11), " DOS_SHELL ");
}

TEST_F(PointerSelectorTest, TheReleaseOfAClickDoesNotMoveTheNextMenu) {
  OpenMainMenu();
  terminal().AddPointerAtCell(3, 4, 1);  // a click on SHOW_DICTIONARY
  terminal().AddPointerAtCell(3, 4, 0);
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(row, 2);
  // A menu far from the mouse: its cursor row 3 is screen row 8.
  ASSERT_EQ(OpenTitledBox(ui(), 30, 60, 6, 10, 3, 0, " Next "), 1);
  for (const char* item : {" one\n\r", " two\n\r", " three\n\r", " four\n\r", " five"}) {
    ui().console.Put(item);
  }
  ui().console.GotoXY(1, 3);
  terminal().AddIdle(10);
  terminal().AddKey(kKeyEnter);
  const std::optional<std::string> line = SelectLine(ui(), &row, &key);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(row, 3);
  EXPECT_EQ(line->substr(0, 7), " three ");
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
TEST_F(PointerSelectorTest, ArrowKeyIgnoredByTheCallerIsNotMadeAgainAndTheScreenIsShown) {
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

TEST_F(PointerSelectorTest, PointerMotionInsideAWordOnlyMovesTheReferenceColumn) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 8, 1, 14), 1);  // window column c is screen 9 + c
  ui().console.Put("    12345 678");  // words at columns 5..9 and 11..13
  ui().console.GotoXY(1, 1);
  ui().word_index = 1;
  terminal().AddPointerAtCell(9 + 5, 5, 0);  // inside 12345: stays on it
  terminal().AddPointerAtCell(9 + 2, 5, 0);  // left of the first word: ignored, no spin
  terminal().AddIdle(10);
  terminal().AddKey(kKeyEnter);
  int row = 0, word = 0;
  KeyCode key = 0;
  std::optional<std::string> text = SelectWord(ui(), &row, &word, &key);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "12345");

  terminal().AddPointerAtCell(9 + 12, 5, 0);  // beyond 12345: the next word
  terminal().AddIdle(10);
  terminal().AddKey(kKeyEnter);
  text = SelectWord(ui(), &row, &word, &key);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "678");
  EXPECT_EQ(word, 2);
  EXPECT_EQ(ui().console.WhereX(), 10);
}

}  // namespace
}  // namespace velmorandet
