#include "app/startup.h"

#include <set>
#include <string>
#include <vector>

#include "app/app_test_harness.h"
#include "app/title_block.h"
#include "browse/bank_map_browser.h"
#include "gtest/gtest.h"
#include "support/fifo_guard.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

const std::string kShadeGlyph = "\u2591";  // code page 437 byte 0xB0

std::string Shades(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += kShadeGlyph;
  return text;
}

// The cells of one title line (line 1..21 is screen row line + 1, columns 2..75) as single
// characters: kShadeMark for the shade, the character itself otherwise. The mark is a character
// that none of the block's texts holds, so that a letter is never taken for the shade.
constexpr char kShadeMark = '~';

std::string TitleCells(const AppHarness& h, int line) {
  std::string cells;
  for (int x = 2; x <= 75; ++x) {
    const std::uint8_t ch = h.app.ui.console.At(x, line + 1).ch;
    cells += ch == 0xB0 ? kShadeMark : static_cast<char>(ch);
  }
  return cells;
}

// n references with index names, titles and journal references (so that every bank has
// so_rl0.ban).
std::vector<SourceReference> JournalReferences(int n) {
  std::vector<SourceReference> refs = NumberedReferences(n);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    refs[i].journal = Format("J. Test Biol. %zu:1-9(1990)", i + 1);
  }
  return refs;
}

// The screen InitWindows paints, for comparison.
std::string BackgroundScreen() {
  AppHarness fresh;
  InitWindows(fresh.ui());
  return fresh.Screen();
}

TEST(StartUpTest, WithoutABankEndsWithStatusOneTheTitleShownAndTheSearchNamed) {
  TempDir empty;
  AppHarness h(TempDir().path() + "nowhere/");
  h.app.bank_search.candidates.push_back(empty.path());

  EXPECT_EQ(StartUp(h.app), 1);

  for (const std::string& searched : h.app.bank_search.candidates) {
    EXPECT_NE(h.app.exit_error.find(searched), std::string::npos) << h.app.exit_error;
  }
  EXPECT_NE(h.app.exit_error.find("VELMORANDET_BANK="), std::string::npos) << h.app.exit_error;
  EXPECT_EQ(h.app.exit_error.rfind("velmorandet: ", 0), 0u) << h.app.exit_error;
  EXPECT_EQ(h.app.exit_error.back(), '\n');
  EXPECT_EQ(std::count(h.app.exit_error.begin(), h.app.exit_error.end(), '\n'), 1);
  EXPECT_EQ(h.Text(2, 5, 74),
            Shades(4) + " P E R S O N A L   R E F E R E N C E  A U T O M A T E D   B A N K " +
                Shades(4));
}

TEST(StartUpTest, ASmallTerminalIsToldSoUntilItIsLargeEnough) {
  FixtureBank bank(JournalReferences(3));
  BasicAppHarness<ResizableTerminal> h(bank.dir());
  h.terminal.size = {60, 20};
  h.terminal.resizes = {{60, 20}, {70, 24}, {80, 25}};
  h.terminal.AddKey(KeyForChar('x'));
  h.terminal.AddIdle(10 * kResizePollMs);
  PresentRecorder presents(h.terminal, h.clock);

  ASSERT_EQ(StartUp(h.app), kStartUpDone);

  ASSERT_GE(presents.consoles.size(), 3u);
  const Console& first = presents.consoles[0];
  EXPECT_EQ(RowText(first, 1, 1, 26), " Screen too small: 60 x 20");
  EXPECT_EQ(RowText(first, 2, 1, 27), " VELMORANDET needs 80 x 25.");
  EXPECT_EQ(RowText(first, 3, 1, 26), " Enlarge it, or Esc - exit");
  // The message fits a terminal of 40 x 3 cells: nothing else is on the screen.
  for (int row = 1; row <= kScreenHeight; ++row) {
    const int from = row <= 3 ? 41 : 1;
    EXPECT_EQ(RowText(first, row, from), std::string(kScreenWidth - from + 1, ' ')) << row;
  }
  EXPECT_EQ(RowText(presents.consoles[1], 1, 1, 26), " Screen too small: 70 x 24");
  EXPECT_NE(presents.screens.back().find("P E R S O N A L"), std::string::npos)
      << "the title follows once the terminal is large enough";
  EXPECT_EQ(h.terminal.waits, 3) << "the size is read again after every wait";
  EXPECT_FALSE(h.terminal.CroppingWhenTooSmall()) << "past start-up the terminal hides the screen";
  EXPECT_EQ(h.app.exit_error, "");
}

// The real terminal shows a notice of its own in place of a screen it cannot hold; start-up's
// notice, which says that Esc leaves, is shown instead, cropped to the terminal.
TEST(StartUpTest, TheTerminalShowsStartUpsOwnNoticeCroppedWhileItIsTooSmall) {
  FixtureBank bank(JournalReferences(3));
  BasicAppHarness<ResizableTerminal> h(bank.dir());
  h.terminal.size = {50, 10};
  h.terminal.resizes = {{80, 25}};
  h.terminal.AddIdle(kResizePollMs);
  std::vector<bool> cropping;
  std::vector<std::string> first_rows;
  h.terminal.on_present = [&](const Console& console) {
    cropping.push_back(h.terminal.CroppingWhenTooSmall());
    first_rows.push_back(RowText(console, 3, 1, 26));
  };

  ASSERT_EQ(StartUp(h.app), kStartUpDone);

  ASSERT_GE(cropping.size(), 2u);
  EXPECT_TRUE(cropping.front());
  EXPECT_EQ(first_rows.front(), " Enlarge it, or Esc - exit");
  EXPECT_FALSE(cropping.back());
  EXPECT_FALSE(h.terminal.CroppingWhenTooSmall());
}

TEST(StartUpTest, EscOnASmallTerminalEndsWithStatusOneAndSaysWhy) {
  FixtureBank bank(JournalReferences(3));
  BasicAppHarness<ResizableTerminal> h(bank.dir());
  h.terminal.size = {79, 25};
  h.terminal.AddKeys({KeyForChar('y'), kKeyEnter, kKeyEsc, KeyForChar('z')});

  EXPECT_EQ(StartUp(h.app), 1);

  EXPECT_EQ(h.app.exit_error, "velmorandet: the terminal has 79 x 25 cells; 80 x 25 are needed\n");
  EXPECT_EQ(h.terminal.PendingItems(), 1) << "keys after Esc stay unread";
  EXPECT_EQ(h.Screen().find("P E R S O N A L"), std::string::npos);
  EXPECT_EQ(WindowDepth(h.ui()), 0);
}

TEST(StartUpTest, TitleBlockHasItsLinesOnTheShadeInWhiteOnBrown) {
  for (const std::string& line : TitleBlockLines()) {
    ASSERT_EQ(line.find(kShadeMark), std::string::npos) << "the mark must not occur in the block";
  }
  AppHarness h(TempDir().path() + "nowhere/");
  StartUp(h.app);
  for (int row = 2; row <= 22; ++row) {
    for (int x = 2; x <= 77; ++x) ASSERT_EQ(h.Attr(x, row), 0x6F) << x << "," << row;
    EXPECT_EQ(h.Text(76, row, 2), "  ") << "row " << row;
  }
  const std::string all_shade(74, kShadeMark);
  for (const int line : {1, 3, 6, 19, 21}) EXPECT_EQ(TitleCells(h, line), all_shade) << line;

  const std::string banner = TitleCells(h, 2);
  EXPECT_EQ(banner.substr(0, 3), std::string(3, kShadeMark));
  EXPECT_EQ(banner.substr(71), std::string(3, kShadeMark));
  EXPECT_EQ(banner.substr(3, 68).find(kShadeMark), std::string::npos) << banner;

  const std::string spaced = TitleCells(h, 5);
  EXPECT_EQ(spaced.substr(0, 4) + spaced.substr(70), std::string(8, kShadeMark));
  const std::string letters = spaced.substr(4, 66);
  EXPECT_EQ(letters.find(kShadeMark), std::string::npos);
  for (std::size_t i = 1; i < letters.size(); ++i) {
    EXPECT_FALSE(letters[i] != ' ' && letters[i - 1] != ' ') << "not spaced out: " << letters;
  }

  // Lines 7 to 15: blank cells on the shade, forming eleven letters.
  std::vector<bool> column_used(74, false);
  for (int line = 7; line <= 15; ++line) {
    const std::string cells = TitleCells(h, line);
    EXPECT_EQ(cells.find_first_not_of(std::string{kShadeMark, ' '}), std::string::npos) << cells;
    for (int x = 0; x < 74; ++x) column_used[x] = column_used[x] || cells[x] == ' ';
  }
  int letter_count = 0;
  for (int x = 0; x < 74; ++x) letter_count += column_used[x] && (x == 0 || !column_used[x - 1]);
  EXPECT_EQ(letter_count, 11) << "VELMORANDET";

  const std::string source_top = " derived from: VizAzerIef Reference Database ";
  const std::string source_middle = "               rel.53 / July 1994            ";
  const std::size_t at = TitleCells(h, 16).find(source_top);
  ASSERT_NE(at, std::string::npos) << TitleCells(h, 16);
  EXPECT_EQ(TitleCells(h, 17).substr(at, 45), source_middle);
  for (int line = 16; line <= 18; ++line) {
    const std::string cells = TitleCells(h, line);
    EXPECT_EQ(cells.substr(at, 45).find(kShadeMark), std::string::npos)
        << "source box line " << line;
    EXPECT_EQ(cells[at - 1], kShadeMark);
    EXPECT_EQ(cells[at + 45], kShadeMark);
    EXPECT_EQ(cells[0], kShadeMark);
    EXPECT_NE(cells.substr(1, at - 2).find_first_not_of(kShadeMark), std::string::npos)
        << "credits box on the left of line " << line;
  }
  const std::string line20 = TitleCells(h, 20);
  const std::size_t box_end = line20.find(kShadeMark, line20.find_first_not_of(kShadeMark));
  EXPECT_EQ(line20[0], kShadeMark);
  EXPECT_LT(box_end, 74u / 2 + 20);
  EXPECT_EQ(line20.substr(box_end), std::string(74 - box_end, kShadeMark)) << line20;
}

TEST(StartUpTest, ShowsTheWaitWindowForTwoSecondsThenClosesBothWindows) {
  FixtureBank bank(JournalReferences(5));
  AppHarness h(bank.dir());
  PresentRecorder presents(h.terminal, h.clock);

  ASSERT_EQ(StartUp(h.app), kStartUpDone);

  int wait_screen = -1;
  for (std::size_t i = 0; i < presents.screens.size(); ++i) {
    if (presents.screens[i].find("selftesting..") != std::string::npos) wait_screen = int(i);
  }
  ASSERT_GE(wait_screen, 0) << "the wait window was never shown";
  const Console& shown = presents.consoles[wait_screen];
  EXPECT_EQ(RowText(shown, 21, 63, 78), " Wait for       ");
  EXPECT_EQ(RowText(shown, 22, 63, 78), "  BANK          ");
  EXPECT_EQ(RowText(shown, 23, 63, 78), "  selftesting.. ");
  for (int x = 63; x <= 78; ++x) EXPECT_EQ(shown.At(x, 22).attr, 0x1E);
  EXPECT_NE(RowText(shown, 5).find("P E R S O N A L"), std::string::npos) << "title beneath";
  EXPECT_EQ(h.clock.NowMs() - presents.times_ms[wait_screen], kStartUpWaitMs);

  EXPECT_EQ(WindowDepth(h.ui()), 0);
  EXPECT_EQ(h.Screen(), BackgroundScreen());
  EXPECT_EQ(h.app.session.map.page_buffer.size(), 1800u);
}

TEST(StartUpTest, ABankOfOnlyTheIndexAndJournalReferenceTablesSetsExactlyTheirFlags) {
  BuildOptions options;
  options.omit_fields = {0, 11, 12, 20, 21};
  FixtureBank bank(JournalReferences(4), options);
  AppHarness h(bank.dir());

  ASSERT_EQ(StartUp(h.app), kStartUpDone);

  for (int code = 0; code < kFieldKindCount; ++code) {
    const FieldKind kind = FieldKindOf(code);
    EXPECT_EQ(h.app.bank->FieldPresent(kind), kind == 10 || kind == 13) << "FieldKind " << kind;
  }
  EXPECT_EQ(h.app.session.reference_bound, 6);
}

TEST(StartUpTest, ReferenceBoundGivesTheMapPageCount) {
  struct Case {
    int references;
    std::int32_t forced_bound;  // 0: as the bank says
    std::int32_t bound;
    int pages;
  } cases[] = {
      {899, 0, 901, 1},
      {900, 0, 902, 2},
      {0, 0, 2, 1},
      {3, 1, 1, 0},
  };
  for (const Case& c : cases) {
    FixtureBank bank(JournalReferences(c.references));
    if (c.forced_bound != 0) PatchRecord(bank.dir() + "so_rl0.ban", 1, c.forced_bound);
    AppHarness h(bank.dir());
    ASSERT_EQ(StartUp(h.app), kStartUpDone) << c.references;
    EXPECT_EQ(h.app.session.reference_bound, c.bound) << c.references;
    EXPECT_EQ(h.app.session.map.page_count, c.pages) << c.references;
  }
}

TEST(StartUpTest, ReferenceBoundFallsBackToTheIndexTableThenToNoReferences) {
  struct Case {
    std::set<int> omitted;
    std::int32_t bound;
  } cases[] = {
      {{13}, 9},
      {{10, 13}, 2},
  };
  for (const Case& c : cases) {
    BuildOptions options;
    options.omit_fields = c.omitted;
    FixtureBank bank(JournalReferences(7), options);
    AppHarness h(bank.dir());
    ASSERT_EQ(StartUp(h.app), kStartUpDone);
    EXPECT_EQ(h.app.session.reference_bound, c.bound);
  }
}

TEST(StartUpTest, ADamagedHeaderCannotMakeTheBankLargerThanItsTable) {
  FixtureBank bank(JournalReferences(5));
  PatchRecord(bank.dir() + "so_rl0.ban", 1, 2'000'000'000);
  AppHarness h(bank.dir());
  ASSERT_EQ(StartUp(h.app), kStartUpDone);
  EXPECT_EQ(h.app.session.reference_bound, 7);
  EXPECT_EQ(h.app.session.map.page_count, 1);
}

TEST(StartUpTest, OpensTheBankMapWhenThereIsOne) {
  for (const bool with_map : {true, false}) {
    BuildOptions options;
    options.bank_map = with_map;
    FixtureBank bank(JournalReferences(3), options);
    AppHarness h(bank.dir());
    PresentRecorder presents(h.terminal, h.clock);
    ASSERT_EQ(StartUp(h.app), kStartUpDone);
    EXPECT_EQ(h.app.session.map.available, with_map);
    EXPECT_EQ(h.app.session.map.file.IsOpen(), with_map);
    for (const std::string& screen : presents.screens) {
      EXPECT_EQ(screen.find("No maps"), std::string::npos) << "start-up stays silent";
    }
  }
}

TEST(StartUpTest, ABankMapThatIsAFifoIsNoMapAndIsNotWaitedOn) {
  BuildOptions options;
  options.bank_map = false;
  FixtureBank bank(JournalReferences(3), options);
  ScopedFifo fifo(bank.dir() + "bank1.map");
  ASSERT_TRUE(fifo.made());
  AppHarness h(bank.dir());
  int status = -1;
  EXPECT_TRUE(fifo.ReturnsWithin(kFifoLimit, [&] { status = StartUp(h.app); }))
      << "start-up held in open()";
  EXPECT_EQ(status, kStartUpDone);
  EXPECT_FALSE(h.app.session.map.available);
  EXPECT_FALSE(h.app.session.map.file.IsOpen());
}

}  // namespace
}  // namespace velmorandet::testing
