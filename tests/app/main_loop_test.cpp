#include "app/main_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_test_harness.h"
#include "bank/bank_map.h"
#include "gtest/gtest.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

// The menu panel's text area starts at column 3, row 3; line i (0-based) is printed at row 4 + i.
constexpr int kFirstMenuRow = 4;

std::string WithoutLineEnd(std::string_view line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\n\r") line.remove_suffix(2);
  return std::string(line);
}

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(InitWindows(h.ui()), 1); }

  AppHarness h;
};

TEST_F(MainLoopTest, MenuPanelShowsTheElevenLinesTitleAndFooterInYellowOnBlue) {
  OpenMainMenu(h.app);
  EXPECT_EQ(WindowDepth(h.ui()), 1);
  for (std::size_t i = 0; i < kMainMenuLines.size(); ++i) {
    const std::string line = WithoutLineEnd(kMainMenuLines[i]);
    const int row = kFirstMenuRow + static_cast<int>(i);
    EXPECT_EQ(h.Text(3, row, static_cast<int>(line.size())), line) << "menu line " << i + 1;
    const int rest = 73 - static_cast<int>(line.size());
    EXPECT_EQ(h.Text(3 + static_cast<int>(line.size()), row, rest), std::string(rest, ' '));
    for (int x = 3; x <= 75; ++x) ASSERT_EQ(h.Attr(x, row), 0x1E) << "column " << x;
  }
  EXPECT_EQ(h.Text(3, 3, 73), std::string(73, ' ')) << "row 1 of the window stays blank";
  EXPECT_EQ(h.Text(3, 15, 73), std::string(73, ' ')) << "row 13 of the window stays blank";
  EXPECT_NE(h.Row(2).find(std::string(kMenuTitle)), std::string::npos) << h.Row(2);
  EXPECT_NE(h.Row(17).find(std::string(kMenuFooter)), std::string::npos) << h.Row(17);
  EXPECT_EQ(h.ui().console.WhereX(), 1);
  EXPECT_EQ(h.ui().console.WhereY(), 2);
}

TEST_F(MainLoopTest, EachMenuLineLeadsToItsOwnCommandWord) {
  const std::vector<std::string_view> words = {
      "SHOW_DICTIONARY", "SHOW_OBJECT", "SHOW_BUFFER", "LIST_BUFFER", "CHANGE_BUFFER",
      "CLEAR_BUFFER",    "SELECT_REF",  "I/O_BLOCK",   "DOS_SHELL",   "SYSTEM",
      "QUIT"};
  for (std::size_t i = 0; i < kMainMenuLines.size(); ++i) {
    EXPECT_EQ(FindCommandWord(WithoutLineEnd(kMainMenuLines[i])), words[i]);
  }
}

TEST_F(MainLoopTest, CommandWordsAreSearchedInTheLoopsOrderAndCaseSensitively) {
  struct Case {
    std::string_view line, word;
  } cases[] = {
      {"SHOW_DICTIONARY then QUIT", "QUIT"},
      {"SELECT_REF SYSTEM", "SYSTEM"},
      {"SHOW_DICTIONARY SHOW_OBJECT", "SHOW_OBJECT"},
      {"I/O_BLOCK and SHOW_DICTIONARY", "SHOW_DICTIONARY"},
      {"     quit", ""},
      {"   nothing to do here", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindCommandWord(c.line), c.word) << c.line;
}

TEST_F(MainLoopTest, ChoosingLinesWithArrowKeysSkipsTheBlankRowsAndWraps) {
  struct Case {
    std::vector<KeyCode> keys;
    std::string_view word;
  } cases[] = {
      {{kKeyEnter}, "SHOW_DICTIONARY"},
      {{kKeyUp, kKeyEnter}, "QUIT"},
      {{kKeyUp, kKeyUp, kKeyEnter}, "SYSTEM"},
      {{kKeyUp, kKeyUp, kKeyUp, kKeyEnter}, "DOS_SHELL"},
      {{kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter},
       "I/O_BLOCK"},
      {{kKeyUp, kKeyDown, kKeyEnter}, "SHOW_DICTIONARY"},
  };
  for (const Case& c : cases) {
    AppHarness run;
    InitWindows(run.ui());
    OpenMainMenu(run.app);
    for (const KeyCode key : c.keys) run.terminal.AddKey(key);
    EXPECT_EQ(ChooseCommand(run.ui()), c.word);
    EXPECT_TRUE(run.terminal.ScriptExhausted());
  }
}

TEST_F(MainLoopTest, KeysOtherThanEnterAndEscChangeNothing) {
  OpenMainMenu(h.app);
  const std::string before = h.Screen();
  h.terminal.AddKeys({KeyForChar('x'), kKeyF1, kKeyPgDn, kKeyHome, kKeyIns, kKeyEsc, kKeyEsc,
                      KeyForChar('Q'), kKeyDown, kKeyEnter});
  EXPECT_EQ(ChooseCommand(h.ui()), "SHOW_OBJECT");
  EXPECT_EQ(h.Screen(), before);
  EXPECT_EQ(WindowDepth(h.ui()), 1);
}

TEST_F(MainLoopTest, QuitClosesTheMenuAndTheMapFileAndClearsTheScreen) {
  const std::string map_path = h.work.path() + "bank1.map";
  WriteFileBytes(map_path, std::string(kMapPageBytes, '-'), 0644);
  ASSERT_TRUE(h.app.session.map.file.Open(map_path));
  h.app.session.map.available = true;
  const int map_fd = h.app.session.map.file.descriptor();
  h.terminal.AddKeys({kKeyUp, kKeyEnter});

  EXPECT_EQ(MainLoop(h.app), 0);

  EXPECT_EQ(WindowDepth(h.ui()), 0);
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) {
      const Cell cell = h.ui().console.At(x, y);
      ASSERT_EQ(cell.ch, ' ') << x << "," << y;
      ASSERT_EQ(cell.attr & 0x70, 0) << "background 0 at " << x << "," << y;
    }
  }
  EXPECT_FALSE(h.app.session.map.file.IsOpen());
  EXPECT_FALSE(h.app.session.map.available);
  EXPECT_EQ(fcntl(map_fd, F_GETFD), -1) << "the map file is closed";
  EXPECT_FALSE(SlotOpen(h.app.session.bank, BankSlot::kJournalIndex));
  EXPECT_FALSE(SlotOpen(h.app.session.bank, BankSlot::kJournalText));
}

TEST_F(MainLoopTest, QuitClosesAnOpenPrintFile) {
  const std::string path = h.work.path() + "print.txt";
  h.app.session.print.file.reset(std::fopen(path.c_str(), "ab"));
  h.app.session.print.file_name = path;
  ASSERT_NE(h.app.session.print.file, nullptr);
  OpenMainMenu(h.app);
  EXPECT_EQ(Quit(h.app), 0);
  EXPECT_FALSE(h.app.session.print.open());
}

TEST_F(MainLoopTest, DosShellHandsTheTerminalOverAndRedrawsTheMenuWithTheStackBalanced) {
  OpenMainMenu(h.app);
  const std::string menu = h.Screen();
  const int depth = WindowDepth(h.ui());
  int depth_in_shell = 0;
  int suspends_in_shell = 0;
  std::string first_row_in_shell;
  std::uint8_t shell_attr = 0;
  h.shell.during_run = [&] {
    depth_in_shell = WindowDepth(h.ui());
    suspends_in_shell = h.terminal.Suspends();
    first_row_in_shell = h.Row(1);
    shell_attr = h.Attr(1, 1);
    // Whatever the shell leaves behind must not survive.
    for (int y = 1; y <= kScreenHeight; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) h.ui().console.SetCell(x, y, {'Z', 0x4F});
    }
  };

  DosShell(h.app);

  EXPECT_EQ(h.shell.runs, 1);
  ASSERT_EQ(h.shell.greetings.size(), 1u);
  EXPECT_EQ(h.shell.greetings[0], " type EXIT to return to TAVEN...\r\n");
  EXPECT_EQ(depth_in_shell, depth + 1);
  EXPECT_EQ(suspends_in_shell, 1) << "the terminal is handed over before the shell runs";
  EXPECT_EQ(first_row_in_shell.substr(0, 33), " type EXIT to return to TAVEN... ");
  EXPECT_EQ(shell_attr, 0x02) << "green on black";
  EXPECT_EQ(WindowDepth(h.ui()), depth);
  EXPECT_EQ(h.Screen(), menu);
  EXPECT_EQ(h.ui().console.WhereY(), 2);
}

TEST_F(MainLoopTest, DosShellWithoutRoomForItsWindowRunsNothingAndClosesNoWindow) {
  OpenMainMenu(h.app);
  while (WindowDepth(h.ui()) < kMaxWindows) ASSERT_EQ(OpenWindow(h.ui(), 5, 20, 5, 8, 1, 14), 1);
  const std::string screen = h.Screen();

  DosShell(h.app);

  EXPECT_EQ(h.shell.runs, 0);
  EXPECT_EQ(h.terminal.Suspends(), 0);
  EXPECT_EQ(WindowDepth(h.ui()), kMaxWindows);
  EXPECT_EQ(h.Screen(), screen);
}

// Keys typed while the terminal is too small to show the menu choose nothing: without the drop,
// the first would run DOS_SHELL (three lines up from the first) and the second open the
// dictionary menu.
TEST_F(MainLoopTest, KeysTypedWhileTheTerminalIsTooSmallChooseNothing) {
  int deepest = 0;
  h.terminal.on_present = [&](const Console&) {
    deepest = std::max(deepest, WindowDepth(h.ui()));
  };
  h.terminal.AddIdle(10);
  h.terminal.AddResize(60, 20);
  h.terminal.AddKeys({kKeyUp, kKeyUp, kKeyUp, kKeyEnter, kKeyEsc});
  h.terminal.AddIdle(10);
  h.terminal.AddKeys({kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
  h.terminal.AddIdle(10);
  h.terminal.AddResize(80, 25);
  h.terminal.AddKeys({kKeyUp, kKeyEnter});

  EXPECT_EQ(MainLoop(h.app), 0);

  EXPECT_EQ(h.shell.runs, 0);
  EXPECT_EQ(deepest, 1) << "no window opened over the menu";
  EXPECT_TRUE(h.terminal.ScriptExhausted());
}

TEST_F(MainLoopTest, RepeatedDosShellsKeepTheWindowStackAsDeepAndTheLoopGoesOn) {
  std::vector<int> depths;
  h.shell.during_run = [&] { depths.push_back(WindowDepth(h.ui())); };
  for (int i = 0; i < 20; ++i) h.terminal.AddKeys({kKeyUp, kKeyUp, kKeyUp, kKeyEnter});
  h.terminal.AddKeys({kKeyUp, kKeyEnter});

  EXPECT_EQ(MainLoop(h.app), 0);

  EXPECT_EQ(h.shell.runs, 20);
  EXPECT_EQ(depths, std::vector<int>(20, 2));
  EXPECT_TRUE(h.terminal.ScriptExhausted());
}

}  // namespace
}  // namespace velmorandet::testing
