#include "buffer/buffer_commands.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "buffer/pointer_rig.h"
#include "buffer/screen_log.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/buffer_contents.h"
#include "support/fixture_bank.h"
#include "support/test_session.h"
#include "ui/key_codes.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

using ::testing::ElementsAre;
using Numbers = std::vector<std::int32_t>;

// The number list layout of the given entries (one row of at most 12).
std::string ListRow(const Numbers& numbers) {
  std::string row;
  for (const std::int32_t n : numbers) row += Format(" %5d", n);
  return row;
}

// Entries first .. first + count - 1.
Numbers Range(std::int32_t first, int count) {
  Numbers numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(first + i);
  return numbers;
}

// What the fake bank map browser saw; reset by every test that installs it.
struct FakeMapCalls {
  int calls = 0;
  int room = -1;
  int depth = -1;
  const std::int32_t* out = nullptr;
};
FakeMapCalls fake_map;

// Stands in for the bank map browser: adds 77 to the buffer as Ins would.
class FakeMapPicker : public ReferencePicker {
 public:
  explicit FakeMapPicker(Session& session) : session_(session) {}
  bool Available() const override { return available; }
  int Pick(std::span<std::int32_t> out, int room) override {
    ++fake_map.calls;
    fake_map.room = room;
    fake_map.depth = WindowDepth(session_.ui);
    fake_map.out = out.data();
    session_.buffer.Append(77);
    out[0] = 77;
    return 1;
  }
  bool available = false;

 private:
  Session& session_;
};

class BufferCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitWindows(t_.ui()), 1);
    before_ = Grid(t_.ui());
    fake_map = {};
  }
  // Every screen closes back to what it found, and every key scripted was used.
  void ExpectClosedAndDone() {
    EXPECT_EQ(WindowDepth(t_.ui()), 0);
    EXPECT_TRUE(Grid(t_.ui()) == before_) << t_.screen.Screen();
    EXPECT_TRUE(t_.terminal().ScriptExhausted()) << t_.terminal().PendingItems() << " keys left";
  }
  void UseFakeMap() { map_.available = true; }
  VirtualTerminal& keys() { return t_.terminal(); }

  FixtureBank bank_{NumberedReferences(30)};  // references 2 .. 31
  TestSession t_{bank_.dir()};
  Session& session_ = t_.session;
  FakeMapPicker map_{session_};
  ScreenLog log_{t_.terminal()};
  std::vector<Cell> before_;
};

// --- SHOW_BUFFER -------------------------------------------------------------------------------

TEST_F(BufferCommandsTest, ShowBufferListsInOrderWithTheTotalLine) {
  FillBuffer(session_.buffer, {5, 9, 7});
  keys().AddKeys({KeyForChar('x'), kKeyEnter, kKeyF1});
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowBuffer(session_);
  ExpectClosedAndDone();

  const Console* shot = log_.Last(RowHas(1, " Buffer "));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(RowText(*shot, 1, 1, 1), "┌");
  EXPECT_EQ(RowText(*shot, 2, 2, 19), "     5     9     7");
  EXPECT_EQ(shot->At(7, 2).attr, 0x4B);  // light cyan on red
  EXPECT_EQ(RowText(*shot, 3, 2, 60),
            " In total: 3 reference number(s)             Esc to exit...");
  EXPECT_EQ(shot->At(3, 3).attr, 0x4E);   // yellow
  EXPECT_EQ(shot->At(47, 3).attr, 0x4F);  // white
  EXPECT_EQ(RowText(*shot, 4, 1, 1), "└");
}

TEST_F(BufferCommandsTest, ShowBufferRowsGrowToTwentyTwoAndTheWindowScrolls) {
  for (const int count : {12, 13, 300}) {
    SCOPED_TRACE(count);
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 2, count);
    ScreenLog log(t_.terminal());
    AddPause(keys());
    ShowBuffer(session_);
    ExpectClosedAndDone();
    const Console* shot = log.Last(RowHas(1, " Buffer "));
    ASSERT_NE(shot, nullptr);

    const int number_rows = (count - 1) / 12 + 1;
    const int visible = std::min(number_rows, 22);
    const int first_visible = number_rows - visible;
    for (int j = 0; j < visible; ++j) {
      const int first_entry = (first_visible + j) * 12;
      const int in_row = std::min(12, count - first_entry);
      const std::string expected = ListRow(Range(2 + first_entry, in_row));
      EXPECT_EQ(RowText(*shot, 2 + j, 2, 1 + int(expected.size())), expected) << "row " << j;
    }
    EXPECT_EQ(RowText(*shot, 2 + visible, 2, 11), " In total:");
    EXPECT_TRUE(RowContains(*shot, 2 + visible, Format("%d reference number(s)", count)));
    EXPECT_EQ(RowText(*shot, 3 + visible, 1, 1), "└");
  }
}

TEST_F(BufferCommandsTest, ShowBufferOnAnEmptyBufferOnlySaysSo) {
  keys().AddKey(kDismiss);
  ShowBuffer(session_);
  ExpectClosedAndDone();
  EXPECT_EQ(log_.Appearances(MessageWindow(" Sorry, buffer is empty...")), 1);
  EXPECT_EQ(log_.Appearances(RowHas(1, " Buffer ")), 0);
}

// --- CLEAR_BUFFER ------------------------------------------------------------------------------

TEST_F(BufferCommandsTest, ClearBufferEmptiesAndConfirmsEvenWhenEmpty) {
  for (const int count : {3, 0}) {
    SCOPED_TRACE(count);
    FillBuffer(session_.buffer, 2, count);
    ScreenLog log(t_.terminal());
    keys().AddKey(kDismiss);
    ClearBuffer(session_);
    EXPECT_TRUE(session_.buffer.Empty());
    EXPECT_EQ(log.Appearances(MessageWindow(" OK, continue..")), 1);
    ExpectClosedAndDone();
  }
}

// --- CHANGE_BUFFER: the operation menu ---------------------------------------------------------

TEST_F(BufferCommandsTest, OperationMenuOffersBothLinesAndEscLeavesAll) {
  FillBuffer(session_.buffer, 2, 3);
  keys().AddKeys({kKeyDown, kKeyUp});
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(session_.buffer.Count(), 3);
  const Console* menu = log_.Last(RowHas(5, " Select Operation Type "));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(RowText(*menu, 6, 15, 51), " Delete reference numbers from buffer");
  EXPECT_EQ(RowText(*menu, 7, 15, 46), " Add reference numbers to buffer");
}

// --- CHANGE_BUFFER: the add dialog -------------------------------------------------------------

void ChooseAdd(VirtualTerminal& terminal) { terminal.AddKeys({kKeyDown, kKeyEnter}); }

void TypeNumber(VirtualTerminal& terminal, std::int32_t n) {
  AddLine(terminal, std::to_string(n));
}

TEST_F(BufferCommandsTest, AddDialogWritesTheTwelfthAtRowEndAndTheThirteenthOnANewRow) {
  ChooseAdd(keys());
  for (std::int32_t n = 2; n <= 14; ++n) {
    TypeNumber(keys(), n);
    AddPause(keys());
  }
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(BufferEntries(session_.buffer), Range(2, 13));

  const Console* after_twelve = log_.Last([](const Console& c) {
    return RowText(c, 3, 68, 73) == "    13" && RowText(c, 4, 2, 7) == "      ";
  });
  ASSERT_NE(after_twelve, nullptr);
  EXPECT_EQ(RowText(*after_twelve, 3, 2, 73), ListRow(Range(2, 12)));

  const Console* last = log_.Last(RowHas(18, " Add numbers to buffer "));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(RowText(*last, 3, 2, 73), ListRow(Range(2, 12)));
  EXPECT_EQ(RowText(*last, 4, 2, 7), "    14");
  EXPECT_EQ(last->At(7, 4).attr, 0x6B);  // light cyan on brown
  EXPECT_EQ(RowText(*last, 19, 25, 39), " Enter number->");
  EXPECT_EQ(RowText(*last, 21, 25, 52), " Esc - exit, Enter - mapping");
  EXPECT_EQ(RowText(*last, 2, 1, 1), "╔");  // the list window's frame
}

TEST_F(BufferCommandsTest, AddDialogRefusesDuplicatesAndInvalidNumbersWithTheirMessages) {
  session_.buffer.Append(5);
  ChooseAdd(keys());
  AddPause(keys());
  keys().AddKey(KeyForChar('y'));
  // Each refused line is followed by the key that closes its message, then a pause, so that
  // every message is seen on its own.
  for (const char* line : {"5", "1", "99999999999" /* too large for 32 bits: not wrapped */,
                           "4294967301" /* would wrap to 5 */}) {
    AddLine(keys(), line);
    keys().AddKey(kDismiss);
    AddPause(keys());
  }
  AddLine(keys(), "abc");  // no number: asked again without a message
  AddLine(keys(), "  6x");
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();

  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(5, 6));
  EXPECT_EQ(log_.Appearances(MessageWindow(" Number already exist in buffer!")), 1);
  EXPECT_EQ(log_.Appearances(MessageWindow("Invalid number!")), 3);
  const Console* question = log_.Last(RowHas(18, " Append old buffer?(y/n)->"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(RowText(*question, 18, 28, 46), " Append old buffer?");
  const Console* last = log_.Last(RowHas(18, " Add numbers to buffer "));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(RowText(*last, 3, 2, 13), "     5     6");
}

TEST_F(BufferCommandsTest, AddDialogEmptiesTheOldBufferOnlyOnN) {
  struct Case {
    KeyCode answer;
    int count;
  };
  for (const Case c : {Case{KeyForChar('n'), 0}, Case{KeyForChar('y'), 2}, Case{kKeyEsc, 2}}) {
    SCOPED_TRACE(c.answer);
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 5, 2);
    ChooseAdd(keys());
    keys().AddKeys({c.answer, kKeyEsc});
    ChangeBuffer(session_, &map_);
    EXPECT_EQ(session_.buffer.Count(), c.count);
    ExpectClosedAndDone();
  }
}

TEST_F(BufferCommandsTest, AddDialogRefusesAFullScreen) {
  FillBuffer(session_.buffer, 2, 180);
  ChooseAdd(keys());
  keys().AddKey(kDismiss);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(session_.buffer.Count(), 180);
  EXPECT_EQ(log_.Appearances(MessageWindow("Buffer is more than one screen!")), 1);
}

TEST_F(BufferCommandsTest, AddDialogEndsWhenTheVisibleRowsAreFull) {
  session_.reference_bound = 1000;
  FillBuffer(session_.buffer, 2, 179);
  ChooseAdd(keys());
  keys().AddKey(KeyForChar('y'));
  TypeNumber(keys(), 500);
  keys().AddKey(kDismiss);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(session_.buffer.Count(), 180);
  EXPECT_EQ(session_.buffer.At(180), 500);
  EXPECT_EQ(log_.Appearances(MessageWindow("Screen is full!")), 1);
  // The 180th number stands at the end of the last row that the input panel leaves visible.
  EXPECT_NE(log_.Last([](const Console& c) { return RowText(c, 17, 68, 73) == "   500"; }),
            nullptr);
}

TEST_F(BufferCommandsTest, AddDialogBackFromTheMapWithAFullScreenEnds) {
  UseFakeMap();
  FillBuffer(session_.buffer, 1000, 179);  // the map adds the 180th
  ChooseAdd(keys());
  keys().AddKeys({KeyForChar('y'), kKeyEnter, kDismiss});
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(fake_map.calls, 1);
  EXPECT_EQ(session_.buffer.Count(), 180);
  EXPECT_EQ(log_.Appearances(MessageWindow("Screen is full!")), 1);
}

TEST_F(BufferCommandsTest, AddDialogMappingWithoutAMapSaysSoAndAsksAgain) {
  ChooseAdd(keys());
  keys().AddKeys({kKeyEnter, kDismiss});
  TypeNumber(keys(), 8);
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(8));
  EXPECT_EQ(log_.Appearances(MessageWindow("No maps found!")), 1);
}

TEST_F(BufferCommandsTest, AddDialogMappingClosesBothWindowsAndRedrawsAfterTheMap) {
  UseFakeMap();
  session_.buffer.Append(5);
  ChooseAdd(keys());
  keys().AddKeys({KeyForChar('y'), kKeyEnter});
  TypeNumber(keys(), 6);
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(fake_map.calls, 1);
  EXPECT_EQ(fake_map.room, 2000 - 1);
  EXPECT_EQ(fake_map.depth, 0);
  EXPECT_EQ(fake_map.out, session_.object_list.data());
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(5, 77, 6));
  const Console* last = log_.Last(RowHas(18, " Add numbers to buffer "));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(RowText(*last, 3, 2, 19), "     5    77     6");
}

// --- CHANGE_BUFFER: the delete dialog ----------------------------------------------------------

bool ShowsDeleteWindow(const Console& c) {
  return ScreenText(c).find(" Delete numbers from buffer ") != std::string::npos;
}

TEST_F(BufferCommandsTest, DeleteDialogWithOneEntryEmptiesWithoutAWindow) {
  session_.buffer.Append(5);
  keys().AddKey(kKeyEnter);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_TRUE(session_.buffer.Empty());
  EXPECT_EQ(log_.Appearances(ShowsDeleteWindow), 0);
}

TEST_F(BufferCommandsTest, DeleteDialogBlanksTheDeletedNumberInPlace) {
  FillBuffer(session_.buffer, {5, 9, 7});
  keys().AddKey(kKeyEnter);
  AddPause(keys());
  keys().AddKeys({kKeyRight, kKeyDel});
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(5, 7));

  const Console* first = log_.Last([](const Console& c) {
    return ShowsDeleteWindow(c) && RowText(c, 13, 2, 19) == "     5     9     7";
  });
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(RowContains(*first, 12, " Delete numbers from buffer "));
  EXPECT_EQ(RowText(*first, 15, 2, 47), " Esc - exit, Del - delete, Enter - for mapping");
  const Console* after = log_.Last(ShowsDeleteWindow);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(RowText(*after, 13, 2, 19), "     5           7");
  EXPECT_EQ(after->At(7, 13).attr, 0x2E);   // yellow on green
  EXPECT_EQ(after->At(13, 13).attr, 0x2E);  // the blanks too
}

TEST_F(BufferCommandsTest, DeleteDialogRemovesTheLastEntryAndEnds) {
  FillBuffer(session_.buffer, {5, 9});
  keys().AddKeys({kKeyEnter, kKeyDel, kKeyDel});
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_TRUE(session_.buffer.Empty());
}

TEST_F(BufferCommandsTest, DeleteWindowSitsAtRow13OrEndsAtRow22) {
  struct Case {
    int count;
    int top;
    int bottom;
  };
  for (const Case c : {Case{3, 13, 13}, Case{25, 13, 15}, Case{120, 13, 22}, Case{121, 12, 22},
                       Case{239, 3, 22}}) {
    SCOPED_TRACE(c.count);
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 2, c.count);
    ScreenLog log(t_.terminal());
    keys().AddKey(kKeyEnter);
    AddPause(keys());
    keys().AddKey(kKeyEsc);
    ChangeBuffer(session_, &map_);
    ExpectClosedAndDone();
    EXPECT_EQ(session_.buffer.Count(), c.count);
    const Console* shot = log.Last(ShowsDeleteWindow);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(RowContains(*shot, c.top - 1, " Delete numbers from buffer "));
    EXPECT_EQ(RowText(*shot, c.top, 2, 7), "     2");
    const int last_row_first = (c.count - 1) / 12 * 12;
    EXPECT_EQ(RowText(*shot, c.bottom, 2, 7), Format(" %5d", 2 + last_row_first));
    EXPECT_TRUE(RowContains(*shot, c.bottom + 2, " Esc - exit, Del - delete"));
  }
}

TEST_F(BufferCommandsTest, DeleteDialogRefusals) {
  struct Case {
    int count;
    const char* message;
  };
  for (const Case c : {Case{0, " Sorry, buffer is empty..."},
                       Case{240, "Buffer is more than one screen!"}}) {
    SCOPED_TRACE(c.count);
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 2, c.count);
    ScreenLog log(t_.terminal());
    keys().AddKeys({kKeyEnter, kDismiss});
    ChangeBuffer(session_, &map_);
    ExpectClosedAndDone();
    EXPECT_EQ(session_.buffer.Count(), c.count);
    EXPECT_EQ(log.Appearances(MessageWindow(c.message)), 1);
    EXPECT_EQ(log.Appearances(ShowsDeleteWindow), 0);
  }
}

TEST_F(BufferCommandsTest, DeleteDialogMappingWithoutAMapGoesOn) {
  FillBuffer(session_.buffer, {5, 9, 7});
  keys().AddKeys({kKeyEnter, kKeyEnter, kDismiss, kKeyDel, kKeyEsc});
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(log_.Appearances(MessageWindow("No maps found!")), 1);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(9, 7));
}

TEST_F(BufferCommandsTest, DeleteDialogMappingClosesTheWindowAndEnds) {
  UseFakeMap();
  FillBuffer(session_.buffer, {5, 9, 7});
  keys().AddKeys({kKeyEnter, kKeyEnter});
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(fake_map.calls, 1);
  EXPECT_EQ(fake_map.room, 2000 - 3);
  EXPECT_EQ(fake_map.depth, 0);
  EXPECT_THAT(BufferEntries(session_.buffer), ElementsAre(5, 9, 7, 77));
}

// --- numbers of six digits or more ---------------------------------------------------------------
// A bank of a million references: the list takes " %7ld", 9 to a row, wherever one buffered
// number has more than five digits.

std::string WideListRow(const Numbers& numbers) {
  std::string row;
  for (const std::int32_t n : numbers) row += Format(" %7d", n);
  return row;
}

// A whole row of a list window's 77 columns.
std::string FullRow(std::string text) {
  text.resize(77, ' ');
  return text;
}

Numbers Joined(Numbers numbers, const Numbers& more) {
  numbers.insert(numbers.end(), more.begin(), more.end());
  return numbers;
}

struct WideShowCase {
  const char* what;
  Numbers numbers;
  int visible_rows;
};
void PrintTo(const WideShowCase& c, std::ostream* out) { *out << c.what; }

class WideNumberShowTest : public BufferCommandsTest,
                           public ::testing::WithParamInterface<WideShowCase> {};

TEST_P(WideNumberShowTest, RowsOfNineStayInsideTheFrame) {
  const Numbers& numbers = GetParam().numbers;
  for (const std::int32_t n : numbers) session_.buffer.Append(n);
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ShowBuffer(session_);
  ExpectClosedAndDone();
  const Console* shot = log_.Last(RowHas(1, " Buffer "));
  ASSERT_NE(shot, nullptr);

  const int count = static_cast<int>(numbers.size());
  const int number_rows = (count - 1) / 9 + 1;
  const int visible = GetParam().visible_rows;
  ASSERT_EQ(visible, std::min(number_rows, 22));
  for (int j = 0; j < visible; ++j) {
    const int first_entry = (number_rows - visible + j) * 9;
    const Numbers row(numbers.begin() + first_entry,
                      numbers.begin() + std::min(first_entry + 9, count));
    EXPECT_EQ(RowText(*shot, 2 + j, 2, 78), FullRow(WideListRow(row))) << "row " << j;
    EXPECT_EQ(RowText(*shot, 2 + j, 79, 79), "│") << "row " << j;
  }
  EXPECT_EQ(RowText(*shot, 2 + visible, 2, 11), " In total:");
  EXPECT_EQ(RowText(*shot, 3 + visible, 1, 1), "└");
}

INSTANTIATE_TEST_SUITE_P(
    LargeBank, WideNumberShowTest,
    ::testing::Values(
        WideShowCase{"six and seven digits", Range(999995, 20), 3},
        WideShowCase{"one six-digit number widens them all", Joined(Range(2, 11), {100000}), 2},
        WideShowCase{"a scrolled list keeps its last 22 rows", Range(1000001, 300), 22}));

TEST_F(BufferCommandsTest, DeleteDialogDeletesExactlyTheHighlightedSevenDigitNumber) {
  const Numbers numbers = Range(1000001, 20);
  for (const std::int32_t n : numbers) session_.buffer.Append(n);
  keys().AddKey(kKeyEnter);
  AddPause(keys());
  keys().AddKeys({kKeyDown, kKeyRight, kKeyRight, kKeyDel});  // row 2, third number
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();

  Numbers expected = numbers;
  expected.erase(expected.begin() + 11);  // 1000012
  EXPECT_EQ(BufferEntries(session_.buffer), expected);
  const Console* first = log_.Last([](const Console& c) {
    return ShowsDeleteWindow(c) && RowText(c, 14, 2, 9) == " 1000010";
  });
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(RowContains(*first, 12, " Delete numbers from buffer "));
  EXPECT_EQ(RowText(*first, 13, 2, 73), WideListRow(Range(1000001, 9)));
  EXPECT_EQ(RowText(*first, 15, 2, 17), WideListRow(Range(1000019, 2)));
  EXPECT_TRUE(RowContains(*first, 17, " Esc - exit, Del - delete"));
  const Console* after = log_.Last(ShowsDeleteWindow);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(RowText(*after, 14, 2, 73),
            WideListRow(Range(1000010, 2)) + "        " + WideListRow(Range(1000013, 6)));
}

TEST_F(BufferCommandsTest, DialogLimitsCountRowsOfNine) {
  struct Case {
    const char* what;
    int count;
    std::vector<KeyCode> keys;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"add dialog with 15 rows", 135, {kKeyDown, kKeyEnter, kDismiss},
       "Buffer is more than one screen!"},
      {"delete dialog with 20 rows", 180, {kKeyEnter, kDismiss}, "Buffer is more than one screen!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_.buffer.Clear();
    FillBuffer(session_.buffer, 1000001, c.count);
    ScreenLog log(t_.terminal());
    for (const KeyCode key : c.keys) keys().AddKey(key);
    ChangeBuffer(session_, &map_);
    ExpectClosedAndDone();
    EXPECT_EQ(session_.buffer.Count(), c.count);
    EXPECT_EQ(log.Appearances(MessageWindow(c.message)), 1);
  }
}

TEST_F(BufferCommandsTest, AddDialogWithSevenDigitNumbersEndsWhenFifteenRowsOfNineAreFull) {
  session_.reference_bound = 2000000;
  FillBuffer(session_.buffer, 1000001, 134);
  ChooseAdd(keys());
  keys().AddKey(KeyForChar('y'));
  TypeNumber(keys(), 1500000);
  keys().AddKey(kDismiss);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(session_.buffer.Count(), 135);
  EXPECT_EQ(log_.Appearances(MessageWindow("Screen is full!")), 1);
  EXPECT_NE(log_.Last([](const Console& c) {
    return RowText(c, 17, 66, 73) == " 1500000" && RowText(c, 18, 2, 9) == "        ";
  }),
            nullptr);
}

TEST_F(BufferCommandsTest, AddDialogRewritesTheListWhenTheFirstWideNumberComes) {
  session_.reference_bound = 2000000;
  FillBuffer(session_.buffer, 2, 12);
  ChooseAdd(keys());
  keys().AddKey(KeyForChar('y'));
  AddPause(keys());
  TypeNumber(keys(), 1000001);
  AddPause(keys());
  keys().AddKey(kKeyEsc);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();

  EXPECT_NE(log_.Last([](const Console& c) {
    return RowContains(c, 18, " Add numbers to buffer ") &&
           RowText(c, 3, 2, 78) == FullRow(ListRow(Range(2, 12)));
  }),
            nullptr)
      << "the narrow layout before";
  const Console* last = log_.Last(RowHas(18, " Add numbers to buffer "));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(RowText(*last, 3, 2, 78), FullRow(WideListRow(Range(2, 9))));
  EXPECT_EQ(RowText(*last, 4, 2, 78), FullRow(WideListRow({11, 12, 13, 1000001})));
  EXPECT_EQ(RowText(*last, 5, 2, 78), std::string(77, ' '));
}

TEST_F(BufferCommandsTest, AWideNumberInANearlyFullListEndsTheDialogWithoutTouchingThePanel) {
  session_.reference_bound = 2000000;
  FillBuffer(session_.buffer, 2, 170);  // 15 rows of 12; the wider field holds only 135
  ChooseAdd(keys());
  keys().AddKey(KeyForChar('y'));
  TypeNumber(keys(), 1000001);
  keys().AddKey(kDismiss);
  ChangeBuffer(session_, &map_);
  ExpectClosedAndDone();
  EXPECT_EQ(session_.buffer.Count(), 171);

  const Console* full = log_.Last(MessageWindow("Screen is full!"));
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(RowText(*full, 3, 2, 78), FullRow(WideListRow(Range(2, 9))));
  EXPECT_EQ(RowText(*full, 17, 2, 78), FullRow(WideListRow(Range(128, 9))));
  EXPECT_TRUE(RowContains(*full, 18, " Add numbers to buffer "));
  EXPECT_EQ(RowText(*full, 19, 24, 46), "║ Enter number->1000001");
  EXPECT_EQ(RowText(*full, 19, 66, 66), "║");
  EXPECT_EQ(RowText(*full, 21, 25, 52), " Esc - exit, Enter - mapping");
}

// --- with a pointing device ---------------------------------------------------------------------

TEST(BufferWindowPointerTest, APointerMoveIsIgnoredAndTheWindowStillWaits) {
  FixtureBank bank(NumberedReferences(10));
  PointerRig rig(bank.dir());
  FillBuffer(rig.session.buffer, {5, 9, 7});
  ScreenLog log(rig.terminal);
  rig.terminal.AddPointerAtCell(1, 1, 0);  // far from the cursor: one Up, ignored
  AddPause(rig.terminal);
  rig.terminal.AddKey(kKeyEsc);
  ShowBuffer(rig.session);
  EXPECT_FALSE(rig.terminal.spun());
  EXPECT_TRUE(rig.terminal.ScriptExhausted());
  EXPECT_EQ(WindowDepth(rig.ui), 0);
  EXPECT_NE(log.Last(RowHas(1, " Buffer ")), nullptr);
}

}  // namespace
}  // namespace velmorandet::testing
