/*
 * Scripts keys, idle time and pointer reports into a virtual terminal, runs SelectLine or
 * SelectWord on a window the test has filled, and checks the returned text, the outputs and the
 * cursor left behind. A selection starts on the cursor's row, so the text is written first and
 * GotoXY comes after it, before the call. SelectWord also reads and updates ui.word_index. Tests
 * that call twice build on the cursor and index the first call left. The pointer tests use a
 * derived fixture whose screen has a pointer, and the highlight test has its own terminal that
 * copies what is presented.
 */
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

// The leading blank is part of the line and comes back in the selected text. Counted from 0, entry
// i lands on window row i + 2 in OpenMainMenu: SELECT_REF is entry 6, so row 8.
const char* const kMenuLines[] = {
    " SHOW_DICTIONARY", " SHOW_OBJECT", " SHOW_BUFFER", " LIST_BUFFER", " CHANGE_BUFFER",
    " CLEAR_BUFFER",    " SELECT_REF",  " I/O_BLOCK",   " DOS_SHELL",   " SYSTEM",
    " QUIT"};

class SelectorTest : public ::testing::Test {
 protected:
  explicit SelectorTest(bool has_pointer = false) : screen_(has_pointer) {}
  // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on an
  // initialised window manager with no window open.
  void SetUp() override { ASSERT_EQ(InitWindows(ui()), 1); }
  Ui& ui() { return screen_.ui; }
  VirtualTerminal& terminal() { return screen_.terminal; }

  // The main menu: eleven command lines in rows 2..12 of a 13-row panel, cursor on row 2.
  void OpenMainMenu() {
    ASSERT_EQ(OpenPanel(ui(), 3, 75, 3, 15, 1, 14, "  Enter - select command line", " M "), 1);
    // This leaves row 1 blank, and after the eleven lines the cursor stands on row 13, blank too.
    // The text just fits the 13 rows, with a blank row to skip at either end.
    ui().console.Put("\n\r");
    for (const char* line : kMenuLines) ui().console.Printf("%s\n\r", line);
    ui().console.GotoXY(1, 2);
  }

  // googletest builds a new fixture for each test, so the console, the script and word_index do
  // not carry over from one test to the next.
  TestScreen screen_;
};

TEST_F(SelectorTest, UpFromTheFirstCommandSkipsTheBlankRowsToQuitAndDownComesBack) {
  OpenMainMenu();
  // Up from row 2 passes row 1, wraps to row 13, which is blank as well, and stops on row 12.
  terminal().AddKeys({kKeyUp, kKeyEnter});
  int row = 0;
  KeyCode key = 0;
  std::optional<std::string> line = SelectLine(ui(), &row, &key);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(row, 12);
  EXPECT_EQ(key, kKeyEnter);
  EXPECT_EQ(line->substr(0, 6), " QUIT ");
  EXPECT_EQ(line->size(), 72u);  // the window's last column is dropped

  // The second call starts on row 12, where the first one left the cursor. Down then passes rows
  // 13 and 1 and stops on row 2.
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
  // Row 2 is not blank, but it holds nothing except frame characters, so Down from row 1 has to
  // pass it as if it were and stop on row 3.
  terminal().AddKeys({kKeyDown, kKeyEnter});
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(row, 3);
}

TEST_F(SelectorTest, EscLeavesTheOutputsUnwrittenAndNoWindowChoosesNothing) {
  // Values that no selection would produce, so a write to an output shows up even if it stores 0
  // or a real row. The same variables go through all three calls.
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
  // Ten characters fill the ten columns and carry the cursor past the first row, so GotoXY must
  // bring it back to row 1.
  ui().console.Put("abcdefghiZ");  // fills the row; Z is in the last column
  ui().console.GotoXY(4, 1);
  for (KeyCode ending : {kKeyPgDn, kKeyPgUp, kKeyF1, kKeyDel, KeyForChar('x'), kKeyEnter}) {
    // Left and Right do not end the selection, so the fourth key is the one reported. The three
    // moves add up to one column to the right per pass, and the whole row is returned whatever the
    // column.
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
  // Continues from column 9 on row 2: Left makes the column 8, and Up carries it to row 1.
  terminal().AddKeys({kKeyLeft, kKeyUp, kKeyEnter});
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(ui().console.WhereX(), 8);
  EXPECT_EQ(ui().console.WhereY(), 1);
}

// A terminal that keeps a copy of the console at every Present.
class SnapshotTerminal : public VirtualTerminal {
 public:
  using VirtualTerminal::VirtualTerminal;
  // The base class presents first, then the console is copied by value, so later changes, such as
  // removing the highlight, do not reach the stored shot. Both vectors grow together:
  // pointer_shown[i] belongs to shots[i].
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
  // 14 + 128 sets the blink bit: 0x10 for the background, 0x0E for the foreground and 0x80 for
  // blinking make 0x9E. With its halves exchanged this is 0xE9, the value expected for the
  // highlight.
  ASSERT_EQ(OpenWindow(ui, 10, 19, 5, 7, 1, 14 + 128), 1);  // blinking yellow on blue: 0x9E
  terminal.shots.clear();  // the window's growth
  terminal.pointer_shown.clear();
  ui.console.Put(" item");
  ui.console.GotoXY(1, 1);
  // The idle time delays Enter, which leaves a moment without input in which the highlighted row
  // is presented.
  terminal.AddIdle(10);
  terminal.AddKey(kKeyEnter);
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui, &row, &key).has_value());
  // One shot only: the highlight is presented, but its removal is not. The restored 0x9E is
  // therefore checked in the console itself, after the call.
  ASSERT_EQ(terminal.shots.size(), 1u);
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(terminal.shots[0].At(x, 5).attr, 0xE9) << x;
  // Screen row 6 is window row 2, just below the highlight, and keeps the normal attribute.
  EXPECT_EQ(terminal.shots[0].At(10, 6).attr, 0x9E);
  EXPECT_TRUE(terminal.pointer_shown[0]);
  for (int x = 10; x <= 19; ++x) EXPECT_EQ(ui.console.At(x, 5).attr, 0x9E) << x;
  EXPECT_FALSE(terminal.PointerVisible());
}

TEST_F(SelectorTest, SelectWordStartsOnTheKeptIndexAndLeavesTheCursorBeforeTheWord) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 8, 1, 14), 1);
  ui().console.Put(" 12345 678");
  ui().console.GotoXY(1, 1);
  // Starts the selection on 678, the second word. The first Left moves to 12345, and the second
  // finds no word further left and changes nothing.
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
  // 12345 begins in column 2, so the cursor rests on the blank in column 1.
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
  // The index is still 2 from the first call, so the wrap to row 1 lands on 22 and not on 11. Del
  // ends the selection like Enter and still returns the word.
  terminal().AddKeys({kKeyDown, kKeyDel});  // rows 4, 5 blank: wraps to row 1
  text = SelectWord(ui(), &row, &word, &key);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "22");
  EXPECT_EQ(row, 1);
  EXPECT_EQ(key, kKeyDel);
}

class PointerSelectorTest : public SelectorTest {
 protected:
  PointerSelectorTest() : SelectorTest(true) {}
};

TEST_F(PointerSelectorTest, HeldButtonsAreStatesLeftEnterRightEscAtEveryCall) {
  ASSERT_EQ(OpenWindow(ui(), 10, 40, 5, 12, 1, 14), 1);
  ui().console.Put(" line");
  ui().console.GotoXY(1, 1);
  // Screen cell (10,5) is the window's first cell. The last argument is the button state: 1 is the
  // left button, 2 the right one and 0 none.
  terminal().AddPointerAtCell(10, 5, 1);
  terminal().AddIdle(10);  // no further report: the button stays down
  // A held button is read as a state and not used up, so WaitEvent, PeekEvent and SelectLine
  // report Enter again on every pass, with no new report in the script.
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

TEST_F(PointerSelectorTest, HighlightFollowsTheMouseToItsRowAndAClickThereChoosesIt) {
  OpenMainMenu();  // window row r is screen row r + 2; SHOW_DICTIONARY on screen row 4
  std::vector<int> highlighted;
  terminal().on_present = [&](const Console& console) {
    for (int y = 3; y <= 15; ++y) {
      // The window attribute 0x1E with its halves exchanged is 0xE1. Column 3 is the panel's first
      // text column, so one cell per row is enough to find the highlighted row.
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
  // The first report is already waiting when the selection starts, so row 4, where the cursor
  // stands, is never presented as highlighted.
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
  // Two Ups take the highlight from window row 10 to row 8 while the mouse stays put. The press
  // that follows brings no motion, so the row must come from the mouse position: screen row 12
  // less 2 is 10.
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
  // This release is still in the script when SelectLine returns on the press, so the second menu
  // is the one that receives it.
  terminal().AddPointerAtCell(3, 4, 0);
  int row = 0;
  KeyCode key = 0;
  ASSERT_TRUE(SelectLine(ui(), &row, &key).has_value());
  EXPECT_EQ(row, 2);
  // A menu far from the mouse: its cursor row 3 is screen row 8.
  ASSERT_EQ(OpenTitledBox(ui(), 30, 60, 6, 10, 3, 0, " Next "), 1);
  // The last item has no line break, which keeps the cursor on the fifth and last row of the box.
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

  // Starts on 12345 again through the kept index. Column 12 lies in 678, so the highlight moves
  // one word on, and the cursor ends in column 10, the blank before it.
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
