#include "ui/progress_map.h"

#include <string>

#include "gtest/gtest.h"
#include "support/test_screen.h"
#include "ui/window_manager.h"

namespace velmorandet {
namespace {

using testing::TestScreen;

// The map's text area is columns 50 to 78 from row 8; its cells start at column 52 of row 9.
constexpr int kFirstCellColumn = 52, kFirstCellRow = 9;

class ProgressMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindows(screen.ui);
    OpenWindow(screen.ui, 2, 40, 3, 6, 1, 15);  // the scan's own window
  }
  std::uint8_t CellChar(int cell) const {
    return screen.Char(kFirstCellColumn + cell % 20, kFirstCellRow + cell / 20);
  }
  TestScreen screen;
};

TEST_F(ProgressMapTest, FourHundredFiftyStepsMakeThreePerCellIn150CellsOnEightRows) {
  SearchProgressMap map(screen.ui, 450);
  EXPECT_EQ(map.StepsPerCell(), 3);
  EXPECT_EQ(map.Cells(), 150);
  EXPECT_EQ(WindowDepth(screen.ui), 2);
  EXPECT_EQ(screen.Text(50, 8, 29), "  Search map (450 objects)   ");
  for (int row = 9; row <= 15; ++row) {
    EXPECT_EQ(screen.Text(50, row, 29), "  ....................       ") << row;
  }
  EXPECT_EQ(screen.Text(50, 16, 29), "  ..........                 ");
  EXPECT_EQ(screen.Char(50, 17), 205) << "bottom frame row right under the eighth row of cells";
}

TEST_F(ProgressMapTest, CellsShowWhetherTheirStepsHadNoneOneOrSeveralHits) {
  SearchProgressMap map(screen.ui, 450);
  for (int step = 1; step <= 9; ++step) {
    // Cell 0: no hit; cell 1: one hit; cell 2: two hits.
    map.Step(step + 1, step == 5 || step == 7 || step == 8);
  }
  EXPECT_EQ(CellChar(0), kShadeNoHit);
  EXPECT_EQ(CellChar(1), kShadeOneHit);
  EXPECT_EQ(CellChar(2), kShadeHits);
  EXPECT_EQ(CellChar(3), '.');
  map.Step(11, true);  // a cell that has not received all its steps keeps its dot
  EXPECT_EQ(CellChar(3), '.');
}

TEST_F(ProgressMapTest, ARowEndsWithThePositionOfTheStepThatCompletedIt) {
  SearchProgressMap map(screen.ui, 450);
  for (int step = 1; step <= 63; ++step) map.Step(step + 1, false);
  std::string light_row;
  for (int i = 0; i < 20; ++i) light_row += "\u2591";  // code 176
  EXPECT_EQ(screen.Text(50, 9, 29), "  " + light_row + " 61    ");
  EXPECT_EQ(screen.Text(50, 10, 4), "  \u2591.");
}

// A bank of a million references: the header and a row's end fill all 29 columns.
TEST_F(ProgressMapTest, SixDigitNumbersFillTheRowsToTheLastColumnWithoutWrapping) {
  SearchProgressMap map(screen.ui, 999998);
  ASSERT_EQ(map.StepsPerCell(), 5000);
  EXPECT_EQ(screen.Text(50, 8, 29), "  Search map (999998 objects)");
  for (int row = 9; row <= 18; ++row) {
    EXPECT_EQ(screen.Text(50, row, 29), "  ....................       ") << row;
  }
  for (int cell = 0; cell < 21; ++cell) {
    for (int step = 1; step <= 5000; ++step) map.Step(5000 * cell + step + 1, false);
  }
  std::string light_row;
  for (int i = 0; i < 20; ++i) light_row += "\u2591";  // code 176
  EXPECT_EQ(screen.Text(50, 8, 29), "  Search map (999998 objects)");
  EXPECT_EQ(screen.Text(50, 9, 29), "  " + light_row + " 100001");
  EXPECT_EQ(screen.Text(50, 10, 29), "  \u2591...................       ");
  EXPECT_EQ(screen.Text(50, 11, 29), "  ....................       ");
  EXPECT_EQ(screen.Char(50, 19), 205) << "bottom frame row right under the tenth row of cells";
}

TEST_F(ProgressMapTest, AHeaderTooWideForItsRowLosesItsLeadingBlanksThenIsCut) {
  struct Case {
    std::int32_t total;
    const char* header;  // the 29 columns and the frame after them
  };
  for (const Case c : {Case{99999, "  Search map (99999 objects) \u2551"},
                       Case{999998, "  Search map (999998 objects)\u2551"},
                       Case{1000000, "Search map (1000000 objects) \u2551"},
                       Case{20000000, "Search map (20000000 objects)\u2551"},
                       Case{2147483647, "Search map (2147483647 object\u2551"}}) {
    SearchProgressMap map(screen.ui, c.total);
    EXPECT_EQ(screen.Text(50, 8, 30), c.header) << c.total;
    EXPECT_EQ(screen.Text(50, 9, 30), "  ....................       \u2551") << c.total;
  }
}

TEST_F(ProgressMapTest, StepNumbersTooWideForTheRowAreCutAtTheWindowsEdge) {
  SearchProgressMap map(screen.ui, 20000000);
  for (int step = 1; step <= 20 * map.StepsPerCell(); ++step) map.Step(10000000 + step, false);
  EXPECT_EQ(screen.Text(72, 9, 8), " 120000\u2551");
  EXPECT_EQ(screen.Char(52, 10), '.');
  EXPECT_EQ(screen.Text(50, 11, 29), "  ....................       ");
}

TEST_F(ProgressMapTest, CompletingTheLastRowDoesNotScrollTheMap) {
  SearchProgressMap map(screen.ui, 40);
  for (int step = 1; step <= 40; ++step) map.Step(step + 1, false);
  std::string light_row;
  for (int i = 0; i < 20; ++i) light_row += "\u2591";
  EXPECT_EQ(screen.Text(50, 8, 29), "  Search map (40 objects)    ");
  EXPECT_EQ(screen.Text(50, 9, 29), "  " + light_row + " 21    ");
  EXPECT_EQ(screen.Text(50, 10, 29), "  " + light_row + " 41    ");
}

TEST_F(ProgressMapTest, TwoHundredStepsOrFewerGiveOneCellPerStep) {
  for (int total : {1, 17, 200}) {
    SearchProgressMap map(screen.ui, total);
    EXPECT_EQ(map.StepsPerCell(), 1) << total;
    EXPECT_EQ(map.Cells(), total) << total;
  }
  SearchProgressMap map(screen.ui, 201);
  EXPECT_EQ(map.StepsPerCell(), 2);
  EXPECT_EQ(map.Cells(), 101);
  SearchProgressMap large(screen.ui, 1000000);
  EXPECT_EQ(large.StepsPerCell(), 5000);
  EXPECT_EQ(large.Cells(), 200);
}

TEST_F(ProgressMapTest, TheScanGoesOnWritingIntoItsOwnWindow) {
  SearchProgressMap map(screen.ui, 30);
  screen.ui.console.Put("hit");
  map.Step(2, true);
  screen.ui.console.Put(" more");
  EXPECT_EQ(screen.Text(2, 3, 8), "hit more");
  EXPECT_EQ(CellChar(0), kShadeOneHit);
  map.Close();
  EXPECT_EQ(WindowDepth(screen.ui), 1);
  screen.ui.console.Put("!");
  EXPECT_EQ(screen.Text(2, 3, 9), "hit more!");
}

TEST_F(ProgressMapTest, AnEmptyScanShowsAMapWithoutCells) {
  SearchProgressMap map(screen.ui, 0);
  EXPECT_EQ(map.Cells(), 0);
  map.Close();
  EXPECT_EQ(WindowDepth(screen.ui), 1);
}

}  // namespace
}  // namespace velmorandet
