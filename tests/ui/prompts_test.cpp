#include "ui/prompts.h"

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "ui/input_loop.h"
#include "ui/prompts_rig.h"

namespace velmorandet {
namespace {

using testing::Keys;
using testing::Padded;
using testing::PromptsTest;
using testing::PromptsWithPointerTest;
using testing::Repeat;
using testing::Shot;

// ---- Message windows ----

TEST_F(PromptsTest, AlertOpensOneRowAtRowFifteenInBlinkingLightRedOnBlack) {
  terminal().AddKey(KeyForChar(' '));
  ShowAlert(ui(), "Screen is full!");

  const Shot* shot = LastShotWith(15, 15, " Screen is full!");
  ASSERT_NE(shot, nullptr);
  const Console& c = shot->console;
  // Text area columns 15 to 32 of row 15; the frame over columns 14 to 33, rows 14 to 16.
  EXPECT_EQ(c.WindowLeft(), 15);
  EXPECT_EQ(c.WindowRight(), 32);
  EXPECT_EQ(c.WindowTop(), 15);
  EXPECT_EQ(c.WindowBottom(), 15);
  EXPECT_EQ(RowText(c, 14, 14, 33), "╔" + Repeat("═", 18) + "╗");
  EXPECT_EQ(RowText(c, 15, 14, 33), "║ Screen is full!  ║");
  EXPECT_EQ(RowText(c, 16, 14, 33), "╚" + Repeat("═", 18) + "╝");
  EXPECT_EQ(RowText(c, 15, 13, 13), "▒");  // outside the frame: the background
  for (int x = 14; x <= 33; ++x) EXPECT_EQ(c.At(x, 15).attr, 0x8C) << x;
  EXPECT_EQ(c.WhereX(), 1);  // " %s\r" leaves the cursor at column 1

  ExpectScreenRestored();
  EXPECT_TRUE(terminal().ScriptExhausted());
}

TEST_F(PromptsTest, NoticeIsYellowOnGreenAndLeavesTheCursorAfterTheText) {
  terminal().AddKey(KeyForChar(' '));
  ShowNotice(ui(), " OK ");

  const Shot* shot = LastShotWith(15, 15, "  OK ");
  ASSERT_NE(shot, nullptr);
  const Console& c = shot->console;
  EXPECT_EQ(c.WindowRight(), 4 + 17);
  EXPECT_EQ(RowText(c, 15, 14, 22), "║  OK   ║");
  for (int x = 14; x <= 22; ++x) EXPECT_EQ(c.At(x, 15).attr, 0x2E) << x;
  EXPECT_EQ(c.WhereX(), 6);
  ExpectScreenRestored();
}

TEST_F(PromptsTest, AnOverlongMessageStaysOnTheScreen) {
  const std::string text(90, 'W');
  terminal().AddKey(KeyForChar(' '));
  ShowAlert(ui(), text);
  const Shot* shot = LastShotWith(15, 15, "WWW");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->console.WindowRight(), 80);
  ExpectScreenRestored();
}

struct MessageCase {
  const char* name;
  void (*show)(Ui&, std::string_view);
  int limit_ms;
};

const MessageCase kMessageCases[] = {
    {"alert", ShowAlert, kAlertMs},
    {"notice", ShowNotice, kNoticeMs},
};

TEST_F(PromptsTest, NoticeTimeIsATenthOfTheAlertTime) { EXPECT_EQ(kAlertMs, 10 * kNoticeMs); }

TEST_F(PromptsTest, KeyWithinTheTimeClosesTheMessageAndIsConsumed) {
  for (const MessageCase& m : kMessageCases) {
    SCOPED_TRACE(m.name);
    terminal().AddIdle(m.limit_ms - 1);
    terminal().AddKey(KeyForChar('q'));
    terminal().AddKey(KeyForChar('r'));
    m.show(ui(), " Message");
    EXPECT_EQ(TakeKey(ui()), KeyForChar('r'));
    EXPECT_TRUE(terminal().ScriptExhausted());
    ExpectScreenRestored();
  }
}

TEST_F(PromptsTest, MessageClosesByItselfAfterItsTimeAndLeavesLaterKeys) {
  for (const MessageCase& m : kMessageCases) {
    for (int pause_ms : {m.limit_ms, m.limit_ms * 5}) {
      SCOPED_TRACE(std::string(m.name) + ", pause of " + std::to_string(pause_ms) + " ms");
      shots_.clear();
      terminal().AddIdle(pause_ms);
      terminal().AddKey(KeyForChar('q'));
      m.show(ui(), " Message");
      const Shot* shown = LastShotWith(15, 15, "  Message");
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(screen_.clock.NowMs() - shown->ms, m.limit_ms);
      // What is left of the pause, and the key.
      EXPECT_EQ(terminal().PendingItems(), pause_ms > m.limit_ms ? 2 : 1);
      ExpectScreenRestored();
      terminal().WaitForInput(-1);
      EXPECT_EQ(TakeKey(ui()), KeyForChar('q'));
    }
  }
}

TEST_F(PromptsTest, KeyTypedWhileAMessageIsUpIsNotSeenByTheNextInput) {
  Script(Keys({"a", "b", kKeyEnter}));
  ShowAlert(ui(), "Buffer overflow!");
  std::string line;
  EXPECT_EQ(InputLine(ui(), line), 1);
  EXPECT_EQ(line, "b");
}

TEST_F(PromptsWithPointerTest, ButtonClosesTheMessageAndLeavesTheKeyboardAlone) {
  terminal().AddIdle(100);
  terminal().AddPointerAtCell(40, 20, 1);
  terminal().AddKey(KeyForChar('z'));
  ShowNotice(ui(), " OK, continue..");
  EXPECT_EQ(TakeKey(ui()), KeyForChar('z'));
  ExpectScreenRestored();
}

TEST_F(PromptsWithPointerTest, PointerMotionDoesNotCloseTheMessage) {
  terminal().AddPointerAtCell(40, 20, 0);
  terminal().AddPointerAtCell(41, 20, 0);
  terminal().AddIdle(kAlertMs * 2);
  ShowAlert(ui(), "No maps found!");
  const Shot* shown = LastShotWith(15, 15, " No maps found!");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(screen_.clock.NowMs() - shown->ms, kAlertMs);
  ExpectScreenRestored();
}

// ---- (y/n) question ----

struct YesNoCase {
  const char* name;
  std::vector<KeyCode> keys;
  int result;
  char answer;        // the cell afterwards; it holds '?' before
  const char* shown;  // the question's row from the prompt on
};

TEST_F(PromptsTest, AskYesNoReadsYOrNInEitherCase) {
  const YesNoCase cases[] = {
      {"x then y", Keys({"x", "y"}), KeyForChar('y'), 'Y', " Append old buffer?(y/n)->Y"},
      {"lower n", Keys({"n"}), KeyForChar('n'), 'N', " Append old buffer?(y/n)->N"},
      {"upper Y", Keys({"Y"}), KeyForChar('Y'), 'Y', " Append old buffer?(y/n)->Y"},
      {"function key first", Keys({kKeyF1, "N"}), KeyForChar('N'), 'N',
       " Append old buffer?(y/n)->N"},
      {"Esc first", Keys({kKeyEsc}), -1, '?', " Append old buffer?(y/n)->"},
      {"x then Esc", Keys({"x", kKeyEsc}), -1, 'X', " Append old buffer?(y/n)->"},
      {"Enter is no answer", Keys({kKeyEnter, "y"}), KeyForChar('y'), 'Y',
       " Append old buffer?(y/n)->Y"},
  };
  for (const YesNoCase& t : cases) {
    SCOPED_TRACE(t.name);
    ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 11, 1, 15), 1);
    console().Put(" Append old buffer?");
    Script(t.keys);
    char answer = '?';
    EXPECT_EQ(AskYesNo(ui(), &answer), t.result);
    EXPECT_EQ(answer, t.answer);
    EXPECT_EQ(screen_.Text(5, 10, 56), Padded(t.shown, 56));
    if (t.result != -1) {
      EXPECT_EQ(console().WhereX(), 1);
      EXPECT_EQ(console().WhereY(), 2);
    }
    EXPECT_TRUE(terminal().ScriptExhausted());
    CloseWindow(ui());
  }
}

TEST_F(PromptsWithPointerTest, AskYesNoIgnoresThePointer) {
  ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 11, 1, 15), 1);
  terminal().AddPointerAtCell(40, 20, 1);  // left button: Enter for the input loop
  terminal().AddPointerAtCell(40, 20, 2);  // right button: Esc for the input loop
  terminal().AddKey(KeyForChar('n'));
  char answer = '?';
  EXPECT_EQ(AskYesNo(ui(), &answer), KeyForChar('n'));
  EXPECT_EQ(answer, 'N');
}

// ---- Line editor ----

struct EditCase {
  const char* name;
  std::vector<KeyCode> keys;
  int result;
  const char* text;  // the buffer afterwards, and what the row shows after the prompt
  int cursor;        // the cursor's index in the text afterwards
};

TEST_F(PromptsTest, InputLineEditsByInsertingWithLeftRightBackspaceAndDel) {
  const EditCase cases[] = {
      {"insert in the middle", Keys({"abc", kKeyLeft, kKeyLeft, "X", kKeyEnter}), 4, "aXbc", 2},
      {"Backspace at the start", Keys({"ab", kKeyLeft, kKeyLeft, kKeyBackspace, kKeyEnter}), 2,
       "ab", 0},
      {"Del at the end", Keys({"ab", kKeyDel, kKeyEnter}), 2, "ab", 2},
      {"Backspace in the middle", Keys({"abc", kKeyLeft, kKeyBackspace, kKeyEnter}), 2, "ac", 1},
      {"Del in the middle", Keys({"abc", kKeyLeft, kKeyLeft, kKeyDel, kKeyEnter}), 2, "ac", 1},
      {"Backspace at the end", Keys({"abc", kKeyBackspace, kKeyBackspace, kKeyEnter}), 1, "a", 1},
      {"Right stops at the end", Keys({"ab", kKeyLeft, kKeyRight, kKeyRight, "c", kKeyEnter}), 3,
       "abc", 3},
      {"Left stops at the start", Keys({"b", kKeyLeft, kKeyLeft, "a", kKeyEnter}), 2, "ab", 1},
      {"keys without a character type nothing",
       Keys({"a", kKeyF1, kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kKeyPgUp, kKeyPgDn, kKeyIns, "b",
             kKeyEnter}),
       2, "ab", 2},
      {"control characters type nothing",
       Keys({"a", KeyCode{0x240A}, KeyCode{0x0F09}, "b", KeyCode{0x2E03}, kKeyEnter}), 2, "ab", 2},
      {"letters keep their case and blanks count", Keys({"Ab c", kKeyEnter}), 4, "Ab c", 4},
      {"empty line", Keys({kKeyEnter}), 0, "", 0},
      {"Esc", Keys({"ab", kKeyEsc}), -1, "ab", 2},
  };
  for (const EditCase& t : cases) {
    SCOPED_TRACE(t.name);
    ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 10, 1, 15), 1);
    console().Put(" Enter->");
    Script(t.keys);
    std::string line = "stale";
    EXPECT_EQ(InputLine(ui(), line), t.result);
    EXPECT_EQ(line, t.text);
    EXPECT_EQ(screen_.Text(13, 10, 48), Padded(t.text, 48));
    for (int i = 0; t.text[i] != '\0'; ++i) EXPECT_EQ(screen_.Attr(13 + i, 10), 0x1F);
    EXPECT_EQ(console().WhereX(), 9 + t.cursor);
    EXPECT_EQ(console().WhereY(), 1);
    EXPECT_TRUE(terminal().ScriptExhausted());
    CloseWindow(ui());
  }
}

TEST_F(PromptsTest, EditLineContinuesTheTextAlreadyShownAndClearsTheRestOfTheRow) {
  ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 10, 1, 15), 1);
  console().Put(" Enter->hellozzz");
  console().GotoXY(14, 1);  // right after "hello"
  std::string line = "hello!!!";
  Script(Keys({kKeyBackspace, kKeyBackspace, "p", kKeyEnter}));
  EXPECT_EQ(EditLine(ui(), 5, line), 4);
  EXPECT_EQ(line, "help");
  EXPECT_EQ(screen_.Text(5, 10, 56), Padded(" Enter->help", 56));
}

TEST_F(PromptsTest, EditLineStopsBeforeTheWindowsLastColumn) {
  ASSERT_EQ(OpenWindow(ui(), 11, 30, 10, 11, 1, 15), 1);
  console().Put("Name:");
  std::vector<KeyCode> keys = Keys({Repeat("z", 30).c_str(), kKeyLeft, "a", kKeyEnter});
  Script(keys);
  std::string line;
  EXPECT_EQ(InputLine(ui(), line), 14);
  EXPECT_EQ(line, std::string(14, 'z'));
  EXPECT_EQ(screen_.Text(11, 10, 20), "Name:" + std::string(14, 'z') + " ");
  EXPECT_EQ(screen_.Text(11, 11, 20), std::string(20, ' '));  // nothing wrapped
  EXPECT_EQ(console().WhereX(), 19);
  EXPECT_EQ(console().WhereY(), 1);
  EXPECT_EQ(screen_.terminal.Bells(), 17);  // each refused character: 16 z and the a
}

TEST_F(PromptsTest, EditLineTakesAtMostTheLineCapacity) {
  ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 10, 1, 15), 1);
  console().GotoXY(9, 1);
  std::string line(kLineCapacity - 1, 'x');
  Script(Keys({"ab", kKeyEnter}));
  EXPECT_EQ(EditLine(ui(), kLineCapacity - 1, line), kLineCapacity);
  EXPECT_EQ(line, std::string(kLineCapacity - 1, 'x') + "a");
  EXPECT_EQ(screen_.terminal.Bells(), 1);  // the b
}

// ---- Input with a proposal ----

struct ProposalCase {
  const char* name;
  const char* proposal;
  std::vector<KeyCode> keys;
  int result;
  const char* text;
  const char* shown;  // the row after the prompt
};

TEST_F(PromptsTest, InputWithProposalAcceptsEditsOrReplacesTheProposal) {
  const ProposalCase cases[] = {
      {"Enter accepts", "*.nom", Keys({kKeyEnter}), 5, "*.nom", " *.nom"},
      {"a letter replaces", "*.nom", Keys({"list", kKeyEnter}), 4, "list", " list"},
      {"Backspace edits at the end", "*.nom",
       Keys({kKeyBackspace, kKeyBackspace, kKeyBackspace, "txt", kKeyEnter}), 5, "*.txt", " *.txt"},
      {"Left edits at the end", "*.nom", Keys({kKeyLeft, "x", kKeyEnter}), 6, "*.noxm", " *.noxm"},
      {"Del replaces", "*.nom", Keys({kKeyDel, kKeyEnter}), 0, "", " "},
      {"Esc cancels", "*.nom", Keys({kKeyEsc}), -1, "", " "},
      {"empty proposal, Enter", "", Keys({kKeyEnter}), 0, "", ""},
      {"empty proposal, a letter", "", Keys({"a", kKeyEnter}), 1, "a", " a"},
  };
  for (const ProposalCase& t : cases) {
    SCOPED_TRACE(t.name);
    ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 10, 1, 15), 1);
    console().Put(" File");
    Script(t.keys);
    std::string line = "stale";
    const int result = InputWithProposal(ui(), t.proposal, line);
    EXPECT_EQ(result, t.result);
    if (result != -1) {
      EXPECT_EQ(line, t.text);
    }
    EXPECT_EQ(screen_.Text(10, 10, 51), Padded(t.shown, 51));
    EXPECT_TRUE(terminal().ScriptExhausted());
    CloseWindow(ui());
  }
}

TEST_F(PromptsTest, TheProposalIsShownUntilTheFirstKey) {
  ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 10, 1, 15), 1);
  console().Put(" File");
  Look();
  Script(Keys({"l", kKeyEnter}));
  std::string line;
  EXPECT_EQ(InputWithProposal(ui(), "*.nom", line), 1);
  EXPECT_NE(LastShotWith(10, 10, " *.nom "), nullptr);
}

TEST_F(PromptsWithPointerTest, HeldLeftButtonKeepsTheProposal) {
  ASSERT_EQ(OpenWindow(ui(), 5, 60, 10, 10, 1, 15), 1);
  terminal().AddPointerAtCell(6, 10, 1);
  Script(Keys({"x", kKeyEnter}));
  std::string line;
  EXPECT_EQ(InputWithProposal(ui(), "*.nom", line), 6);
  EXPECT_EQ(line, "*.nomx");
}

// ---- Paged text ----

// Words of four letters and a blank: five fill a line of 28 columns.
std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(4, char('A' + i % 26)) + " ";
  return text;
}
// Line k (0-based) of Words() on a line of 28 columns.
std::string WordLine(int k) { return Words(5 * (k + 1)).substr(25 * k); }

class PageTextTest : public PromptsTest {
 protected:
  // A window of 40 x 10 cells at columns 11 to 50, rows 5 to 14; with indent 2 and limit 30 the
  // lines are 28 columns wide and start at screen column 13.
  void SetUp() override {
    PromptsTest::SetUp();
    ASSERT_EQ(OpenWindow(ui(), 11, 50, 5, 14, 1, 15), 1);
  }
  static std::string WindowRow(const Console& c, int row) { return RowText(c, row + 4, 11, 50); }
  static std::string ShownLine(const std::string& line) { return Padded("  " + line, 40); }
  void ExpectWindowKept() {
    EXPECT_EQ(console().WindowLeft(), 11);
    EXPECT_EQ(console().WindowRight(), 50);
    EXPECT_EQ(console().WindowTop(), 5);
    EXPECT_EQ(console().WindowBottom(), 14);
  }
};

TEST_F(PageTextTest, WrapsAtTheLastBlankWithinTheWidthFromColumnIndentPlusOne) {
  PageText(ui(), 2, 30, Words(12));
  EXPECT_EQ(WindowRow(console(), 1), ShownLine("AAAA BBBB CCCC DDDD EEEE "));
  EXPECT_EQ(WindowRow(console(), 2), ShownLine("FFFF GGGG HHHH IIII JJJJ "));
  EXPECT_EQ(WindowRow(console(), 3), ShownLine("KKKK LLLL "));
  EXPECT_EQ(WindowRow(console(), 4), ShownLine(""));
  EXPECT_EQ(console().WhereX(), 1);
  EXPECT_EQ(console().WhereY(), 4);
  ExpectWindowKept();
}

TEST_F(PageTextTest, BreaksAfterAnyCharacterThatIsNotALetterOrDigit) {
  PageText(ui(), 2, 30, std::string(25, 'A') + "-BBBBBBBB,CC");
  EXPECT_EQ(WindowRow(console(), 1), ShownLine(std::string(25, 'A') + "-"));
  EXPECT_EQ(WindowRow(console(), 2), ShownLine("BBBBBBBB,CC"));
}

TEST_F(PageTextTest, TheWidthIsBoundByTheWindow) {
  // limit 75 is past the window: the width is 40 - 1 - 2 = 37.
  PageText(ui(), 2, 75, std::string(36, 'A') + " " + std::string(10, 'B'));
  EXPECT_EQ(WindowRow(console(), 1), ShownLine(std::string(36, 'A') + " "));
  EXPECT_EQ(WindowRow(console(), 2), ShownLine(std::string(10, 'B')));
}

TEST_F(PageTextTest, AFirstWordLongerThanTheWidthPrintsNothing) {
  console().GotoXY(5, 3);
  PageText(ui(), 2, 30, std::string(40, 'A') + " BBBB");
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(WindowRow(console(), row), ShownLine("")) << row;
  EXPECT_EQ(console().WhereX(), 1);
  EXPECT_EQ(console().WhereY(), 3);
  ExpectWindowKept();
}

TEST_F(PageTextTest, ALaterWordLongerThanTheWidthEndsTheOutput) {
  PageText(ui(), 2, 30, "AAAA " + std::string(40, 'B') + " CCCC");
  EXPECT_EQ(WindowRow(console(), 1), ShownLine("AAAA "));
  EXPECT_EQ(WindowRow(console(), 2), ShownLine(""));
  EXPECT_EQ(console().WhereY(), 2);
}

TEST_F(PageTextTest, APieceWithALineFeedGetsNoLineEndOfItsOwn) {
  PageText(ui(), 2, 30, "AAAA\n");
  EXPECT_EQ(WindowRow(console(), 1), ShownLine("AAAA"));
  EXPECT_EQ(console().WhereY(), 2);
}

TEST_F(PageTextTest, PausesWhenFullAndEveryFurtherPageKeepsThreeLines) {
  Look();
  Script(Keys({"x", kKeyEnter}));  // a key other than Enter or Esc is ignored
  Look();
  Script(Keys({kKeyEsc}));
  const std::vector<Cell> under_box = console().ReadRect(28, 15, 53, 18);
  PageText(ui(), 2, 30, Words(100));  // 20 lines

  std::vector<const Shot*> pauses;
  for (const Shot& shot : shots_) {
    if (RowText(shot.console, 16, 30, 49) == "Continue?(Esc/Enter)") pauses.push_back(&shot);
  }
  ASSERT_EQ(pauses.size(), 2u);
  const Console& first = pauses[0]->console;
  for (int row = 1; row <= 8; ++row) {
    EXPECT_EQ(WindowRow(first, row), ShownLine(WordLine(row - 1))) << row;
  }
  EXPECT_EQ(WindowRow(first, 9), ShownLine(""));
  EXPECT_EQ(WindowRow(first, 10), ShownLine(""));
  // The pause box: red with light grey text, under the window's right end.
  EXPECT_EQ(RowText(first, 15, 29, 51), "╔" + Repeat("═", 21) + "╗");
  EXPECT_EQ(first.At(30, 16).attr, 0x47);

  const Console& second = pauses[1]->console;
  for (int row = 1; row <= 9; ++row) {
    EXPECT_EQ(WindowRow(second, row), ShownLine(WordLine(row + 4))) << row;
  }
  EXPECT_EQ(WindowRow(second, 10), ShownLine(""));

  // Esc stopped the output; the box is gone and the cursor is where the text ended.
  EXPECT_TRUE(console().ReadRect(28, 15, 53, 18) == under_box);
  EXPECT_EQ(WindowRow(console(), 9), ShownLine(WordLine(13)));
  EXPECT_EQ(console().WhereX(), 1);
  EXPECT_EQ(console().WhereY(), 10);
  EXPECT_EQ(WindowDepth(ui()), 1);
  ExpectWindowKept();
  EXPECT_TRUE(terminal().ScriptExhausted());
}

TEST_F(PageTextTest, EnterAtEveryPauseShowsTheWholeText) {
  for (int i = 0; i < 3; ++i) Script(Keys({kKeyEnter}));  // the last pause follows the last line
  PageText(ui(), 2, 30, Words(100));
  EXPECT_EQ(WindowRow(console(), 9), ShownLine(WordLine(19)));
  EXPECT_EQ(WindowRow(console(), 10), ShownLine(""));
  EXPECT_TRUE(terminal().ScriptExhausted());
  ExpectWindowKept();
}

}  // namespace
}  // namespace velmorandet
