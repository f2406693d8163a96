#include "browse/bank_map_browser.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "browse/browse_rig.h"
#include "gtest/gtest.h"
#include "support/buffer_contents.h"
#include "base/text_util.h"

namespace velmorandet {
namespace {

using testing::BrowseRig;
using testing::FillBuffer;
using testing::FixtureBank;
using testing::Snapshot;

// Screen places: the map window's text area starts at column 16, row 9; the outer window's at
// column 8, row 2 (information lines on rows 2 to 4, row numbers in columns 8 to 13).
constexpr int kMapLeft = 16, kMapTop = 9;
constexpr int kOuterLeft = 8;
constexpr std::uint8_t kTenthAttr = 0x02, kPlainAttr = 0x03, kBufferedAttr = 0x1E;

int CellScreenX(int k) { return kMapLeft + (k - 1) % 60; }
int CellScreenY(int k) { return kMapTop + (k - 1) / 60; }

std::string Blanks(int n) { return std::string(n, ' '); }

// Text of a whole information line (outer window row 1..3), 69 columns.
std::string InfoLine(const Snapshot& s, int row) { return s.Text(kOuterLeft, row + 1, 69); }

std::string PadTo(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// An information line as it should read: the label, the text from column 16, the number at
// column 60 (0: none).
std::string ExpectedLine(const std::string& label, const std::string& text, int number = 0) {
  std::string line = PadTo(label, 14);
  if (!text.empty()) line += " " + text;
  if (number != 0) line = PadTo(line, 59) + Format("%5d", number);
  return PadTo(line, 69);
}

void ExpectTextAt(const Snapshot& s, int column, int row, const std::string& text) {
  EXPECT_EQ(s.Text(column, row, static_cast<int>(text.size())), text) << "row " << row;
}

// References 2..1001 (two map pages); 5 to 8 carry authors, titles and journals to show.
std::vector<SourceReference> MapReferences() {
  std::vector<SourceReference> refs = testing::NumberedReferences(1000);
  for (SourceReference& ref : refs) ref.journal = "J. Test 1:1-2(1990)";
  auto ref = [&refs](int n) -> SourceReference& { return refs[n - 2]; };
  ref(5).authors = {"SMITH J.", "DOE A."};
  ref(5).journal = "FEBS Lett. 246:39-43(1989)";
  ref(6).journal.clear();
  ref(7).authors = {"SMITH J.", "DOE A."};
  ref(7).journal = "FEBS Lett. 246:39-43(1989)";
  ref(8).authors = {"ABCDEFGHIJKLMN A.", "BCDEFGHIJKLMNO B.", "CDEFGHIJKLMNOP C.",
                    "DEFGHIJKLMNOPQ D."};
  ref(8).title = "A TITLE THAT IS MUCH LONGER THAN THE FIFTY COLUMNS OF THE LINE";
  return refs;
}

class BankMapBrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bank_ = new FixtureBank(MapReferences()); }
  static void TearDownTestSuite() {
    delete bank_;
    bank_ = nullptr;
  }

  BankMapBrowserTest() : rig_(std::make_unique<BrowseRig>(bank_->dir())) {}

  BrowseRig& rig() { return *rig_; }
  testing::SnapshotTerminal& terminal() { return rig_->terminal; }
  void Keys(int count, KeyCode key) {
    for (int i = 0; i < count; ++i) terminal().AddKey(key);
  }
  void Snap() { rig_->terminal.AddSnapshot(); }
  int Browse(int room = 2000) {
    return BrowseBankMap(rig_->session, rig_->session.object_list, room);
  }

  static FixtureBank* bank_;
  std::unique_ptr<BrowseRig> rig_;
};

FixtureBank* BankMapBrowserTest::bank_ = nullptr;

// The page shown, from the first row number beside the map.
int ShownPage(const Snapshot& s) {
  std::int32_t first = 0;
  if (!ParseLong(s.Text(kOuterLeft, kMapTop, 7), &first)) return -1;
  return (first - 1) / 900;
}

struct CursorPlace {
  int page, x, y;
  bool operator==(const CursorPlace&) const = default;
};
std::ostream& operator<<(std::ostream& os, const CursorPlace& c) {
  return os << "page " << c.page << " (" << c.x << ", " << c.y << ")";
}

CursorPlace Cursor(const Snapshot& s) {
  const TextState state = s.console.State();
  if (state.left != kMapLeft || state.top != kMapTop) return {-1, -1, -1};
  return {ShownPage(s), s.console.WhereX(), s.console.WhereY()};
}

TEST_F(BankMapBrowserTest, OpensOnPageZeroWithRowNumbersAndOnlyTheLabels) {
  const std::string before = ScreenText(rig().ui.console);
  Snap();
  terminal().AddIdle(1000);
  Snap();

  EXPECT_EQ(Browse(), 0);
  ASSERT_EQ(rig().ShotCount(), 2u);
  const Snapshot& opened = rig().Shot(0);
  EXPECT_EQ(Cursor(opened), (CursorPlace{0, 1, 1}));
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(opened.Text(kOuterLeft, kMapTop + i, 6), Format(" %5d", 60 * i + 1)) << i;
    EXPECT_EQ(opened.Attr(kOuterLeft + 5, kMapTop + i), 0x63) << "cyan on brown";
  }
  EXPECT_NE(opened.Text(kMapLeft, kMapTop - 1, 60).find(" Bank MAP "), std::string::npos);
  ExpectTextAt(opened, kOuterLeft, 5,
               " Coursor keys,PgDn,PgUp - posit on BANK INDEXES (first letters) MAP");
  EXPECT_EQ(opened.Attr(kOuterLeft + 1, 5), 0x6E) << "key in yellow";
  EXPECT_EQ(opened.Attr(kOuterLeft + 25, 5), 0x6C) << "description in light red";
  ExpectTextAt(opened, kOuterLeft, 6,
               " Enter - show REF, Ins - add to buffer, Del - delete from buffer");
  EXPECT_EQ(opened.Attr(kOuterLeft + 20, 6), 0x6E) << "Ins in yellow";
  ExpectTextAt(opened, kOuterLeft, 7, " F1 - go to next buffer REF, Esc - exit from mapping");
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(InfoLine(opened, row), Blanks(69)) << row;
  // Cell 1 (reference 1) holds no reference; cell 2 is REF0002; every tenth cell green on black.
  EXPECT_EQ(opened.Char(CellScreenX(1), CellScreenY(1)), '-');
  EXPECT_EQ(opened.Char(CellScreenX(2), CellScreenY(2)), 'R');
  EXPECT_EQ(opened.Attr(CellScreenX(2), CellScreenY(2)), kPlainAttr);
  EXPECT_EQ(opened.Attr(CellScreenX(10), CellScreenY(10)), kTenthAttr);
  EXPECT_EQ(opened.Attr(CellScreenX(900), CellScreenY(900)), kTenthAttr);

  const Snapshot& rested = rig().Shot(1);
  EXPECT_EQ(InfoLine(rested, 1), ExpectedLine(" Author(s) ", ""));
  EXPECT_EQ(InfoLine(rested, 2), ExpectedLine(" Title     ", ""));
  EXPECT_EQ(InfoLine(rested, 3), ExpectedLine(" Source    ", ""));
  EXPECT_EQ(rested.Attr(kOuterLeft + 1, 2), 0x30) << "black on cyan";
  EXPECT_EQ(rested.Attr(kOuterLeft + 60, 4), 0x30);

  EXPECT_EQ(ScreenText(rig().ui.console), before);
}

struct MoveCase {
  const char* what;
  std::vector<std::pair<int, KeyCode>> keys;  // (count, key)
  CursorPlace expected;
};

class BankMapMoveTest : public BankMapBrowserTest,
                        public ::testing::WithParamInterface<MoveCase> {};

TEST_P(BankMapMoveTest, CursorEndsWhereTheKeysLeadIt) {
  for (const auto& [count, key] : GetParam().keys) Keys(count, key);
  Snap();
  Browse();
  EXPECT_EQ(Cursor(rig().Shot(0)), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, BankMapMoveTest,
    ::testing::Values(
        MoveCase{"Left on a row's first cell: last cell of the row above",
                 {{3, kKeyDown}, {1, kKeyLeft}}, {0, 60, 3}},
        MoveCase{"Right on (60, 3): first cell of row 4",
                 {{3, kKeyDown}, {1, kKeyLeft}, {1, kKeyRight}}, {0, 1, 4}},
        MoveCase{"Down on row 15: row 1 of the next page, column kept",
                 {{4, kKeyRight}, {15, kKeyDown}}, {1, 5, 1}},
        MoveCase{"Up on row 1 of page 1: row 15 of page 0", {{15, kKeyDown}, {1, kKeyUp}},
                 {0, 1, 15}},
        MoveCase{"Left on the very first cell: last cell of the first row", {{1, kKeyLeft}},
                 {0, 60, 1}},
        MoveCase{"Up on the first row of page 0 stays", {{2, kKeyRight}, {1, kKeyUp}},
                 {0, 3, 1}},
        MoveCase{"Right on the very last cell: first cell of the last row",
                 {{1, kKeyLeft}, {29, kKeyDown}, {1, kKeyRight}}, {1, 1, 15}},
        MoveCase{"Down on the last row of the last page stays",
                 {{1, kKeyLeft}, {29, kKeyDown}, {1, kKeyDown}}, {1, 60, 15}},
        MoveCase{"Home on the first cell does nothing", {{1, kKeyHome}}, {0, 1, 1}},
        MoveCase{"Home from page 1", {{1, kKeyPgDn}, {1, kKeyRight}, {1, kKeyDown}, {1, kKeyHome}},
                 {0, 1, 1}},
        MoveCase{"End on the last page does nothing, not even move the cursor",
                 {{1, kKeyPgDn}, {2, kKeyRight}, {1, kKeyEnd}}, {1, 3, 1}},
        MoveCase{"End from page 0: first cell of the last page",
                 {{1, kKeyRight}, {1, kKeyDown}, {1, kKeyEnd}}, {1, 1, 1}},
        MoveCase{"PgDn keeps the cursor cell", {{3, kKeyRight}, {2, kKeyDown}, {1, kKeyPgDn}},
                 {1, 4, 3}},
        MoveCase{"PgUp back, cursor kept",
                 {{3, kKeyRight}, {2, kKeyDown}, {1, kKeyPgDn}, {1, kKeyPgUp}}, {0, 4, 3}},
        MoveCase{"PgUp on page 0 and PgDn on the last page do nothing",
                 {{1, kKeyPgUp}, {1, kKeyRight}, {2, kKeyPgDn}}, {1, 2, 1}},
        MoveCase{"other keys do nothing", {{1, KeyForChar('a')}, {1, kKeyBackspace}}, {0, 1, 1}}));

TEST_F(BankMapBrowserTest, F1GoesToTheNextBufferedReferenceThenStartsFromTheFirst) {
  rig().session.buffer.Append(905);
  rig().session.buffer.Append(40);
  Keys(1, kKeyDown);
  Keys(39, kKeyRight);  // reference 100
  Snap();
  Keys(1, kKeyF1);
  Snap();
  Keys(1, kKeyF1);
  Snap();  // taken by the message window
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 4u);
  EXPECT_EQ(Cursor(rig().Shot(0)), (CursorPlace{0, 40, 2}));
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{1, 5, 1}));
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(5), CellScreenY(5)), kBufferedAttr);
  EXPECT_NE(rig().Shot(2).Text(1, 15, 80).find(" No more, start from first! "), std::string::npos);
  EXPECT_EQ(Cursor(rig().Shot(3)), (CursorPlace{0, 40, 1}));
  EXPECT_EQ(rig().Shot(3).Attr(CellScreenX(40), CellScreenY(40)), kBufferedAttr);
}

TEST_F(BankMapBrowserTest, F1WithAnEmptyBufferSaysSoAndStays) {
  Keys(2, kKeyRight);
  Keys(1, kKeyF1);
  Snap();
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find(" Buffer is empty! "), std::string::npos);
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{0, 3, 1}));
}

TEST_F(BankMapBrowserTest, InsOnReferenceOneIsRefused) {
  Keys(1, kKeyIns);
  Snap();
  Snap();

  EXPECT_EQ(Browse(), 0);
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find("Invalid number!"), std::string::npos);
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{0, 1, 1}));
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(1), CellScreenY(1)), kPlainAttr);
  EXPECT_TRUE(rig().session.buffer.Empty());
}

TEST_F(BankMapBrowserTest, InsOnCell900AddsAndMovesToTheNextPage) {
  Keys(1, kKeyLeft);
  Keys(14, kKeyDown);  // cell 900 of page 0
  Keys(1, kKeyIns);
  Snap();
  Keys(1, kKeyPgUp);
  Snap();

  EXPECT_EQ(Browse(), 1);
  EXPECT_EQ(rig().session.object_list[0], 900);
  EXPECT_TRUE(rig().session.buffer.Contains(900));
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_EQ(Cursor(rig().Shot(0)), (CursorPlace{1, 1, 1}));
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(900), CellScreenY(900)), kBufferedAttr);
}

TEST_F(BankMapBrowserTest, InsWritesTheCellAndTheListAndStopsWhenTheRoomIsUsedUp) {
  rig().session.object_list[1] = 77;
  Keys(1, kKeyRight);
  Keys(1, kKeyIns);
  Snap();
  Keys(1, kKeyIns);
  Keys(1, kKeyIns);  // no room left: the browser ends
  Snap();

  EXPECT_EQ(Browse(/*room=*/2), 2);
  EXPECT_EQ(rig().session.object_list[0], 2);
  EXPECT_EQ(rig().session.object_list[1], 3);
  EXPECT_EQ(rig().session.buffer.Count(), 2);
  ASSERT_EQ(rig().ShotCount(), 1u);
  EXPECT_EQ(terminal().PendingItems(), 1) << "the last snapshot was never taken";
  EXPECT_EQ(Cursor(rig().Shot(0)), (CursorPlace{0, 3, 1}));
  EXPECT_EQ(rig().Shot(0).Attr(CellScreenX(2), CellScreenY(2)), kBufferedAttr);
}

TEST_F(BankMapBrowserTest, InsOnABufferedNumberChangesNothing) {
  rig().session.buffer.Append(2);
  Keys(1, kKeyRight);
  Keys(1, kKeyIns);
  Snap();
  Snap();

  EXPECT_EQ(Browse(), 0);
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find(" Number already exist in buffer!"),
            std::string::npos);
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{0, 2, 1}));
  EXPECT_EQ(rig().session.buffer.Count(), 1);
}

TEST_F(BankMapBrowserTest, DelRedrawsTheCellInItsColoursAndRemovesTheNumber) {
  rig().session.buffer.Append(30);
  rig().session.buffer.Append(31);
  Keys(29, kKeyRight);  // cell 30
  Snap();
  Keys(2, kKeyDel);
  Snap();
  Keys(1, kKeyDel);  // cell 32, not buffered: no message
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 3u);
  EXPECT_EQ(rig().Shot(0).Attr(CellScreenX(30), CellScreenY(30)), kBufferedAttr);
  EXPECT_EQ(rig().Shot(0).Attr(CellScreenX(31), CellScreenY(31)), kBufferedAttr);
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(30), CellScreenY(30)), kTenthAttr);
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(31), CellScreenY(31)), kPlainAttr);
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{0, 32, 1}));
  EXPECT_EQ(Cursor(rig().Shot(2)), (CursorPlace{0, 33, 1}));
  EXPECT_TRUE(rig().session.buffer.Empty());
}

TEST_F(BankMapBrowserTest, InformationLinesFollowTheCursorOnlyAfterItRested) {
  Keys(4, kKeyRight);  // reference 5
  Snap();
  terminal().AddIdle(1000);
  Snap();
  Keys(3, kKeyRight);  // reference 8, keys arriving without rest
  Snap();
  terminal().AddIdle(1000);
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 4u);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(InfoLine(rig().Shot(0), row), Blanks(69));

  const Snapshot& five = rig().Shot(1);
  EXPECT_EQ(InfoLine(five, 1), ExpectedLine(" Author(s) ", "SMITH J.; DOE A.", 5));
  EXPECT_EQ(five.Attr(kOuterLeft + 15, 2), 0x3F) << "text white on cyan";
  EXPECT_EQ(five.Attr(kOuterLeft + 63, 2), 0x3E) << "number yellow on cyan";
  EXPECT_EQ(InfoLine(five, 2), ExpectedLine(" Title     ", "TITLE OF REFERENCE 5"));
  EXPECT_EQ(InfoLine(five, 3), ExpectedLine(" Source    ", "FEBS Lett. 246:39-43(1989)"));

  EXPECT_EQ(InfoLine(rig().Shot(2), 1), InfoLine(five, 1));
  EXPECT_EQ(InfoLine(rig().Shot(2), 2), InfoLine(five, 2));

  const Snapshot& eight = rig().Shot(3);
  // Names are added while the text has at most 40 characters; 40 are shown, then "...".
  const std::string authors = "ABCDEFGHIJKLMN A.; BCDEFGHIJKLMNO B.; CDEFGHIJKLMNOP C.";
  EXPECT_EQ(InfoLine(eight, 1), ExpectedLine(" Author(s) ", authors.substr(0, 40) + "...", 8));
  const std::string title = "A TITLE THAT IS MUCH LONGER THAN THE FIFTY COLUMNS OF THE LINE";
  EXPECT_EQ(InfoLine(eight, 2), ExpectedLine(" Title     ", title.substr(0, 50) + "..."));
  EXPECT_EQ(InfoLine(eight, 3), ExpectedLine(" Source    ", "J. Test 1:1-2(1990)"));
}

TEST_F(BankMapBrowserTest, ALineEmptiedByOneReferenceIsFilledAgainByTheNext) {
  // 5 and 7 share their authors and journal (the same TextPointers); 6 has neither.
  Keys(4, kKeyRight);
  terminal().AddIdle(1000);
  Keys(1, kKeyRight);
  terminal().AddIdle(1000);
  Snap();
  Keys(1, kKeyRight);
  terminal().AddIdle(1000);
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_EQ(InfoLine(rig().Shot(0), 1), ExpectedLine(" Author(s) ", "", 6));
  EXPECT_EQ(InfoLine(rig().Shot(0), 2), ExpectedLine(" Title     ", "TITLE OF REFERENCE 6"));
  EXPECT_EQ(InfoLine(rig().Shot(0), 3), ExpectedLine(" Source    ", ""));
  EXPECT_EQ(InfoLine(rig().Shot(1), 1), ExpectedLine(" Author(s) ", "SMITH J.; DOE A.", 7));
  EXPECT_EQ(InfoLine(rig().Shot(1), 3), ExpectedLine(" Source    ", "FEBS Lett. 246:39-43(1989)"));
}

// The number on information line 1 (columns 60 to 64), blank before the first refresh.
std::string InfoNumber(const Snapshot& s) { return InfoLine(s, 1).substr(59, 5); }

TEST_F(BankMapBrowserTest, TheInformationLinesAreRefreshedAtMostOncePerClockSecond) {
  FakeClock& clock = rig().clock();
  // The first key comes at a whole second, more than a second after the map opened.
  terminal().AddAction([&clock] { clock.Advance(1000 - clock.NowMs() % 1000); });
  Keys(4, kKeyRight);     // reference 5
  terminal().AddIdle(1);  // a second has passed: refreshed as soon as the user rests
  Snap();
  Keys(1, kKeyRight);       // reference 6
  terminal().AddIdle(998);  // the rest ends within the clock second of the last refresh
  Snap();
  terminal().AddIdle(2);  // the next clock second begins during this rest
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 3u);
  EXPECT_EQ(InfoNumber(rig().Shot(0)), "    5");
  EXPECT_EQ(InfoNumber(rig().Shot(1)), "    5");
  EXPECT_EQ(InfoLine(rig().Shot(1), 2), ExpectedLine(" Title     ", "TITLE OF REFERENCE 5"));
  EXPECT_EQ(InfoNumber(rig().Shot(2)), "    6");
  EXPECT_EQ(InfoLine(rig().Shot(2), 2), ExpectedLine(" Title     ", "TITLE OF REFERENCE 6"));
}

TEST_F(BankMapBrowserTest, OnlyTheLinesWhoseTextPointersChangedAreWrittenAgain) {
  // A mark inside the text of every information line shows whether the line was written again.
  constexpr int kMarkColumn = kOuterLeft + 19;
  const auto mark_lines = [this] {
    for (int row = 1; row <= 3; ++row) rig().ui.console.SetCell(kMarkColumn, row + 1, {'#', 0x3F});
  };
  Keys(4, kKeyRight);  // reference 5
  terminal().AddIdle(1000);
  terminal().AddAction(mark_lines);
  terminal().AddIdle(3000);  // further rests on the same reference
  Snap();
  Keys(2, kKeyRight);  // reference 7: the authors and the journal of 5, another title
  terminal().AddIdle(1000);
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 2u);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(rig().Shot(0).Char(kMarkColumn, row + 1), '#') << "line " << row;
  }
  const Snapshot& seven = rig().Shot(1);
  EXPECT_EQ(seven.Char(kMarkColumn, 2), '#') << "the same authors: line 1 kept";
  EXPECT_EQ(InfoNumber(seven), "    7");
  EXPECT_EQ(InfoLine(seven, 2), ExpectedLine(" Title     ", "TITLE OF REFERENCE 7"));
  EXPECT_EQ(seven.Char(kMarkColumn, 4), '#') << "the same journal: line 3 kept";
}

TEST_F(BankMapBrowserTest, EnterOnACellWithoutAReferenceSaysSoAndDrawsThePageAgain) {
  Keys(1, kKeyEnter);  // reference 1
  Snap();              // taken by the message window
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find("Such reference absent!"), std::string::npos);
  const Snapshot& after = rig().Shot(1);
  EXPECT_EQ(Cursor(after), (CursorPlace{0, 1, 1}));
  EXPECT_EQ(after.Char(CellScreenX(2), CellScreenY(2)), 'R');
  EXPECT_EQ(after.Attr(CellScreenX(2), CellScreenY(2)), kPlainAttr);
  EXPECT_EQ(after.Attr(CellScreenX(390), CellScreenY(390)), kTenthAttr);
  EXPECT_EQ(InfoLine(after, 1), ExpectedLine(" Author(s) ", "")) << "Enter refreshes the lines";
}

TEST_F(BankMapBrowserTest, DelOnCell900MovesToTheFirstCellOfTheNextPage) {
  rig().session.buffer.Append(900);
  Keys(1, kKeyLeft);
  Keys(14, kKeyDown);  // cell 900 of page 0
  Keys(1, kKeyDel);
  Snap();
  Keys(1, kKeyPgUp);
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 2u);
  const Snapshot& next_page = rig().Shot(0);
  EXPECT_EQ(Cursor(next_page), (CursorPlace{1, 1, 1}));
  EXPECT_EQ(next_page.Text(kOuterLeft, kMapTop, 6), "   901");
  EXPECT_EQ(next_page.Text(kOuterLeft, kMapTop + 14, 6), "  1741");
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(900), CellScreenY(900)), kTenthAttr);
  EXPECT_TRUE(rig().session.buffer.Empty());
}

TEST_F(BankMapBrowserTest, InsWithAFullBufferChangesNothing) {
  FillBuffer(rig().session.buffer, 2000, kBufferCapacity);
  rig().session.object_list[0] = 55;
  Keys(1, kKeyRight);
  Keys(1, kKeyIns);
  Snap();  // taken by the message window
  Snap();

  EXPECT_EQ(Browse(/*room=*/2), 0);
  EXPECT_EQ(rig().session.object_list[0], 0) << "set when the map opens";
  EXPECT_EQ(rig().session.buffer.Count(), kBufferCapacity);
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_NE(rig().Shot(0).Text(1, 15, 80).find("Buffer overflow!"), std::string::npos);
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{0, 2, 1}));
  EXPECT_EQ(rig().Shot(1).Attr(CellScreenX(2), CellScreenY(2)), kPlainAttr);
}

TEST_F(BankMapBrowserTest, AnAddedReferenceIsShownBufferedWhenTheMapOpensAgain) {
  Keys(1, kKeyRight);
  Keys(1, kKeyIns);
  Keys(1, kKeyEsc);
  Snap();

  EXPECT_EQ(Browse(), 1);
  EXPECT_EQ(Browse(), 0);
  ASSERT_EQ(rig().ShotCount(), 1u);
  EXPECT_EQ(Cursor(rig().Shot(0)), (CursorPlace{0, 1, 1}));
  EXPECT_EQ(rig().Shot(0).Attr(CellScreenX(2), CellScreenY(2)), kBufferedAttr);
}

TEST_F(BankMapBrowserTest, APageIsReadFromTheFileOnlyWhenAnotherPageIsDrawn) {
  const std::string path = rig().prepared.bank.bank().PathOf(kBankMapFile);
  ASSERT_FALSE(path.empty());
  const auto write_cell_2 = [path](char ch) {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &ch, 1, 2), 1);
    close(fd);
  };
  terminal().AddAction([&] { write_cell_2('Q'); });
  Keys(1, kKeyRight);
  Keys(1, kKeyEnter);  // the reference window, closed by the next Esc; the page is drawn again
  Keys(1, kKeyEsc);
  Snap();
  Keys(1, kKeyPgDn);
  Keys(1, kKeyPgUp);
  Snap();

  Browse();
  write_cell_2('R');
  ASSERT_EQ(rig().ShotCount(), 2u);
  EXPECT_EQ(rig().Shot(0).Char(CellScreenX(2), CellScreenY(2)), 'R');
  EXPECT_EQ(Cursor(rig().Shot(0)), (CursorPlace{0, 2, 1}));
  EXPECT_EQ(InfoLine(rig().Shot(0), 1).substr(59, 5), "    2") << "Enter refreshes the lines";
  EXPECT_EQ(rig().Shot(1).Char(CellScreenX(2), CellScreenY(2)), 'Q');
}

TEST(BankMapLastCellTest, InsAndDelOnTheLastCellOfTheLastPageKeepTheCursorThere) {
  const FixtureBank bank(testing::NumberedReferences(899));  // references 2..900: one page
  BrowseRig rig(bank.dir());
  ASSERT_EQ(rig.session.map.page_count, 1);
  rig.terminal.AddKey(kKeyLeft);
  for (int i = 0; i < 14; ++i) rig.terminal.AddKey(kKeyDown);
  rig.terminal.AddKey(kKeyIns);
  rig.terminal.AddSnapshot();
  rig.terminal.AddKey(kKeyDel);
  rig.terminal.AddSnapshot();

  EXPECT_EQ(BrowseBankMap(rig.session, rig.session.object_list, 2000), 1);
  ASSERT_EQ(rig.ShotCount(), 2u);
  EXPECT_EQ(Cursor(rig.Shot(0)), (CursorPlace{0, 60, 15}));
  EXPECT_EQ(rig.Shot(0).Attr(CellScreenX(900), CellScreenY(900)), kBufferedAttr);
  EXPECT_EQ(Cursor(rig.Shot(1)), (CursorPlace{0, 60, 15}));
  EXPECT_EQ(rig.Shot(1).Attr(CellScreenX(900), CellScreenY(900)), kTenthAttr);
  EXPECT_TRUE(rig.session.buffer.Empty());
}

// A bank of a million references has 1112 map pages; the fixture's map file holds only the first
// two, the pages past it show '-' cells.
struct RowNumberCase {
  const char* what;
  std::vector<std::pair<int, KeyCode>> keys;  // (count, key) from page 0
  std::string first_row, last_row;            // the seven columns left of the map frame
};
void PrintTo(const RowNumberCase& c, std::ostream* out) { *out << c.what; }

class BankMapRowNumberTest : public BankMapBrowserTest,
                             public ::testing::WithParamInterface<RowNumberCase> {};

TEST_P(BankMapRowNumberTest, RowNumbersStayLeftOfTheFrameAndLeaveNothingBehind) {
  rig().session.map.page_count = 1112;
  Snap();
  for (const auto& [count, key] : GetParam().keys) Keys(count, key);
  Snap();

  Browse();
  ASSERT_EQ(rig().ShotCount(), 2u);
  const Snapshot& opened = rig().Shot(0);
  const Snapshot& shown = rig().Shot(1);
  EXPECT_EQ(shown.Text(kOuterLeft, kMapTop, 7), GetParam().first_row) << GetParam().what;
  EXPECT_EQ(shown.Text(kOuterLeft, kMapTop + 14, 7), GetParam().last_row) << GetParam().what;
  for (int row = kMapTop - 1; row <= kMapTop + 15; ++row) {
    EXPECT_EQ(shown.Char(kMapLeft - 1, row), opened.Char(kMapLeft - 1, row))
        << GetParam().what << ": the map frame on row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LargeBank, BankMapRowNumberTest,
    ::testing::Values(
        RowNumberCase{"page 0", {{1, kKeyPgDn}, {1, kKeyPgUp}}, "     1 ", "   841 "},
        RowNumberCase{"page 111: five and six digits right-aligned",
                      {{111, kKeyPgDn}},
                      " 99901 ",
                      "100741 "},
        RowNumberCase{"the last page: seven digits fill the field", {{1, kKeyEnd}}, " 999901",
                      "1000741"},
        RowNumberCase{"PgUp from the last page", {{1, kKeyEnd}, {1, kKeyPgUp}}, "999001 ",
                      "999841 "},
        RowNumberCase{"Home from the last page", {{1, kKeyEnd}, {1, kKeyHome}}, "     1 ",
                      "   841 "}));

TEST_F(BankMapBrowserTest, ThePointerSitsOnTheCursorCellAndMovesItAsAJoystick) {
  rig_ = std::make_unique<BrowseRig>(bank_->dir(), /*has_pointer=*/true);
  Snap();
  // Each report is followed by a short rest, so that the motion is not overtaken by the next
  // scripted key.
  terminal().AddPointerAtCell(CellScreenX(2), CellScreenY(2), 0);  // one cell right
  terminal().AddIdle(1);
  Snap();
  terminal().AddPointerAtCell(CellScreenX(62), CellScreenY(62), 0);  // one cell down
  terminal().AddIdle(1);
  Snap();
  terminal().AddPointerAtCell(CellScreenX(62), CellScreenY(62), 2);  // right button: Esc
  terminal().AddIdle(1);
  Snap();  // never taken

  Browse();
  ASSERT_EQ(rig().ShotCount(), 3u);
  // The pointer's cell (a unit inside it: the confinement starts one unit into the window).
  const auto pointer_cell = [](const Snapshot& s) {
    return std::pair{s.pointer_x / 8 + 1, s.pointer_y / 8 + 1};
  };
  EXPECT_TRUE(rig().Shot(0).pointer_visible);
  EXPECT_EQ(pointer_cell(rig().Shot(0)), std::pair(kMapLeft, kMapTop));
  EXPECT_EQ(Cursor(rig().Shot(1)), (CursorPlace{0, 2, 1}));
  EXPECT_EQ(pointer_cell(rig().Shot(1)), std::pair(kMapLeft + 1, kMapTop));
  EXPECT_EQ(Cursor(rig().Shot(2)), (CursorPlace{0, 2, 2}));
  EXPECT_EQ(pointer_cell(rig().Shot(2)), std::pair(kMapLeft + 1, kMapTop + 1));
  EXPECT_TRUE(rig().Shot(2).pointer_visible);
}

// A quick click reaches the program as a press and its release together: the cursor walks to
// the clicked cell and the click there shows that cell's reference.
TEST_F(BankMapBrowserTest, AQuickClickOnAnotherCellShowsThatCellsReference) {
  rig_ = std::make_unique<BrowseRig>(bank_->dir(), /*has_pointer=*/true);
  terminal().AddPointerAtCell(CellScreenX(63), CellScreenY(63), 1);
  terminal().AddPointerAtCell(CellScreenX(63), CellScreenY(63), 0);
  Snap();  // the reference window, waiting for its key

  Browse();
  ASSERT_GE(rig().ShotCount(), 1u);
  EXPECT_NE(rig().Shot(0).Text(1, 2, 80).find("bank N 63"), std::string::npos)
      << rig().Shot(0).Text(1, 2, 80);
}

}  // namespace
}  // namespace velmorandet
