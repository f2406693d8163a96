#include "buffer/buffer_listing.h"

#include <cstdint>
#include <string>
#include <vector>

#include "bank/field_kind.h"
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
using Texts = std::vector<std::string>;

constexpr const char* kListTitle = " List of buffer reference(s) information ";

// Downs from the menu's first row to a field's row (the blank row 4 is skipped).
enum MenuRow { kIndexesRow = 0, kTitlesRow = 1, kJournalsRow = 2, kAuthorsRow = 3, kKeywordsRow = 4 };

// The values on a shown page: rows 3 to 21, text from column 4, trailing blanks dropped.
Texts PageValues(const Console& shot) {
  Texts values;
  for (int row = 3; row <= 21; ++row) {
    std::string text = RowText(shot, row, 4, 73);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) values.push_back(text);
  }
  return values;
}

class BufferListingTest : public ::testing::Test {
 protected:
  explicit BufferListingTest(std::vector<SourceReference> refs = NumberedReferences(10),
                             BuildOptions options = {})
      : bank_(refs, options), t_(bank_.dir()) {}

  void SetUp() override {
    ASSERT_EQ(InitWindows(t_.ui()), 1);
    before_ = Grid(t_.ui());
  }
  void ExpectClosedAndDone() {
    EXPECT_EQ(WindowDepth(t_.ui()), 0);
    EXPECT_TRUE(Grid(t_.ui()) == before_) << t_.screen.Screen();
    EXPECT_TRUE(t_.terminal().ScriptExhausted()) << t_.terminal().PendingItems() << " keys left";
  }
  void Buffer(std::initializer_list<std::int32_t> numbers) {
    FillBuffer(t_.session.buffer, numbers);
  }
  void Pause() { AddPause(t_.terminal()); }
  void ChooseRow(int downs) {
    for (int i = 0; i < downs; ++i) t_.terminal().AddKey(kKeyDown);
    t_.terminal().AddKey(kKeyEnter);
  }
  // Runs ListBuffer on the script so far, then a pause and Esc twice (the list window, the menu),
  // and checks that it closed everything and took the whole script.
  void RunListingToItsEnd() {
    Pause();
    t_.terminal().AddKeys({kKeyEsc, kKeyEsc});
    ListBuffer(t_.session);
    ExpectClosedAndDone();
  }
  // Lists the field of `downs` and returns the values of its last page shown.
  Texts ListOnce(int downs, std::initializer_list<KeyCode> paging = {}) {
    ChooseRow(downs);
    t_.terminal().AddKeys(paging);
    ScreenLog log(t_.terminal());
    RunListingToItsEnd();
    const Console* shot = log.Last(RowHas(2, kListTitle));
    return shot != nullptr ? PageValues(*shot) : Texts{"(no list window)"};
  }

  FixtureBank bank_;
  TestSession t_;
  std::vector<Cell> before_;
};

std::vector<SourceReference> AuthorReferences() {
  std::vector<SourceReference> refs = NumberedReferences(10);
  refs[5 - 2].authors = {"ALPHA A.", "BRAVO B."};
  refs[9 - 2].authors = {"BRAVO B.", "CHARLIE C."};
  refs[7 - 2].authors = {"ALPHA A."};
  refs[3 - 2].journal = "FEBS Lett. 246:39-43(1989)";
  refs[4 - 2].journal = "FEBS Lett. 246:39-43(1989)";
  refs[6 - 2].journal = "J. Mol. Biol. 12:1-9(1990)";
  refs[8 - 2].title = std::string(75, 'T');
  refs[11 - 2].keywords = {"KINASE"};  // a keyword outside every buffer of these tests
  return refs;
}

class ListingValuesTest : public BufferListingTest {
 protected:
  ListingValuesTest() : BufferListingTest(AuthorReferences()) {}
};

TEST_F(ListingValuesTest, AuthorsInOrderOfFirstAppearance) {
  Buffer({5, 9, 7});
  EXPECT_THAT(ListOnce(kAuthorsRow), ElementsAre("ALPHA A.", "BRAVO B.", "CHARLIE C."));
}

TEST_F(ListingValuesTest, ASharedJournalReferenceIsListedOnce) {
  Buffer({3, 6, 4});
  EXPECT_THAT(ListOnce(kJournalsRow),
              ElementsAre("FEBS Lett. 246:39-43(1989)", "J. Mol. Biol. 12:1-9(1990)"));
}

TEST_F(ListingValuesTest, RowsAreCutAtSeventyColumnsInTheWindowColours) {
  Buffer({8});
  Pause();
  ChooseRow(kTitlesRow);
  ScreenLog log(t_.terminal());
  RunListingToItsEnd();
  const Console* shot = log.Last(RowHas(2, kListTitle));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(RowText(*shot, 3, 3, 74), " " + std::string(70, 'T') + " ");
  EXPECT_EQ(shot->At(5, 3).attr, 0x47);  // light grey on red
  EXPECT_TRUE(RowContains(*shot, 23, " Esc - exit, PgUp/PgDn - pages, Home - top, End - bottom"));
  const Console* menu = log.Last(RowHas(5, " BUFFER LISTING: Select Information Type "));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(RowText(*menu, 6, 12, 20), "  Indexes");
  EXPECT_EQ(RowText(*menu, 11, 12, 21), "  Keywords");
}

TEST_F(ListingValuesTest, NumbersOutsideTheBankAreSkipped) {
  Buffer({1, 3, 5000, 0, 6});
  EXPECT_THAT(ListOnce(kIndexesRow), ElementsAre("REF0003", "REF0006"));
}

TEST_F(ListingValuesTest, EmptyBufferSaysSoWithoutTheMenu) {
  t_.terminal().AddKey(kDismiss);
  ScreenLog log(t_.terminal());
  ListBuffer(t_.session);
  ExpectClosedAndDone();
  EXPECT_EQ(log.Appearances(MessageWindow(" Sorry, buffer is empty...")), 1);
  EXPECT_EQ(log.Appearances(RowHas(5, " BUFFER LISTING")), 0);
}

TEST_F(ListingValuesTest, AFieldWithoutValuesClosesItsWindowAndTheMenuStays) {
  Buffer({2, 3});
  ChooseRow(kKeywordsRow);  // no buffered reference has keywords
  t_.terminal().AddKey(kDismiss);
  t_.terminal().AddKeys({kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyEnter});
  ScreenLog log(t_.terminal());
  RunListingToItsEnd();
  const Console* empty = log.Last(MessageWindow(" This field is empty in buffer SEQ(s)..."));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(RowContains(*empty, 2, kListTitle));
  const Console* indexes = log.Last(RowHas(2, kListTitle));
  ASSERT_NE(indexes, nullptr);
  EXPECT_THAT(PageValues(*indexes), ElementsAre("REF0002", "REF0003"));
}

std::vector<SourceReference> WithoutKeywordsWanted() {
  std::vector<SourceReference> refs = NumberedReferences(5);
  refs[0].keywords = {"KINASE"};
  return refs;
}

BuildOptions OmitKeywords() {
  BuildOptions options;
  options.omit_fields = {kKeywords};
  return options;
}

class ListingWithoutKeywordsTest : public BufferListingTest {
 protected:
  ListingWithoutKeywordsTest() : BufferListingTest(WithoutKeywordsWanted(), OmitKeywords()) {}
};

TEST_F(ListingWithoutKeywordsTest, AnAbsentFieldIsUnavailableAndAnotherCanBeListed) {
  Buffer({2});
  ChooseRow(kKeywordsRow);
  t_.terminal().AddKey(kDismiss);
  t_.terminal().AddKeys({kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyEnter});
  ScreenLog log(t_.terminal());
  RunListingToItsEnd();
  EXPECT_EQ(log.Appearances(MessageWindow(" Unavailable in Your bank configuration...")), 1);
  const Console* list = log.Last(RowHas(2, kListTitle));
  ASSERT_NE(list, nullptr);
  EXPECT_THAT(PageValues(*list), ElementsAre("REF0002"));
}

// Titles of the references 2 .. count + 1, buffered in that order: value v is reference v + 1.
class ListingPagesTest : public BufferListingTest {
 protected:
  explicit ListingPagesTest(int count) : BufferListingTest(NumberedReferences(count)) {
    FillBuffer(t_.session.buffer, 2, count);
  }
  static Texts Values(int first, int last) {
    Texts texts;
    for (int v = first; v <= last; ++v) texts.push_back(Format("TITLE OF REFERENCE %d", v + 1));
    return texts;
  }
};

struct PagingCase {
  std::vector<KeyCode> keys;
  int first, last;  // the values on the page afterwards
};

class FortyValuesTest : public ListingPagesTest {
 protected:
  FortyValuesTest() : ListingPagesTest(40) {}
};

class TenValuesTest : public ListingPagesTest {
 protected:
  TenValuesTest() : ListingPagesTest(10) {}
};

TEST_F(FortyValuesTest, PagesAsTheKeysCountThem) {
  const PagingCase cases[] = {
      {{}, 1, 19},
      {{kKeyPgDn}, 20, 38},
      {{kKeyPgDn, kKeyPgDn}, 39, 40},
      {{kKeyPgDn, kKeyPgDn, kKeyPgDn}, 39, 40},
      {{kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyEnd}, 23, 40},
      {{kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyEnd, kKeyHome}, 1, 19},
      {{kKeyPgDn, kKeyPgUp}, 2, 20},  // the new page ends with the value that began the old one
      {{kKeyEnd, kKeyPgUp}, 4, 22},
      {{kKeyPgUp, kKeyHome}, 1, 19},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.keys.size() << " keys, page " << c.first);
    ChooseRow(kTitlesRow);
    for (KeyCode key : c.keys) t_.terminal().AddKey(key);
    ScreenLog log(t_.terminal());
    RunListingToItsEnd();
    const Console* shot = log.Last(RowHas(2, kListTitle));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(PageValues(*shot), Values(c.first, c.last));
  }
}

TEST_F(TenValuesTest, ShortListStaysOnItsOnlyPage) {
  for (const KeyCode key : {kKeyPgUp, kKeyHome, kKeyPgDn, kKeyEnd, KeyForChar('x')}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ListOnce(kTitlesRow, {key}), Values(1, 10));
  }
}

// 1000 references with two authors each: 2000 distinct values, "AUTHOR 0001" .. "AUTHOR 2000" in
// order of first appearance.
std::vector<SourceReference> TwoThousandAuthors() {
  std::vector<SourceReference> refs = NumberedReferences(1000);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    refs[i].authors = {Format("AUTHOR %04zu", 2 * i + 1), Format("AUTHOR %04zu", 2 * i + 2)};
  }
  return refs;
}

class ListingCapacityTest : public BufferListingTest {
 protected:
  ListingCapacityTest() : BufferListingTest(TwoThousandAuthors()) {
    FillBuffer(t_.session.buffer, 2, 1000);
  }
};

TEST_F(ListingCapacityTest, CollectingStopsAt1999Values) {
  Texts last_page;
  for (int v = 1982; v <= 1999; ++v) last_page.push_back(Format("AUTHOR %04d", v));
  EXPECT_EQ(ListOnce(kAuthorsRow, {kKeyEnd}), last_page);
  // PgDn from the page 1963 .. 1981 would fill all 19 rows if a 2000th value had been taken.
  EXPECT_EQ(ListOnce(kAuthorsRow, {kKeyEnd, kKeyPgUp, kKeyPgDn}), last_page);
}

TEST(ListingPointerTest, APointerMoveIsIgnoredAndTheListStillWaits) {
  FixtureBank bank(NumberedReferences(10));
  PointerRig rig(bank.dir());
  FillBuffer(rig.session.buffer, {2, 3});
  ScreenLog log(rig.terminal);
  rig.terminal.AddKey(kKeyEnter);          // Indexes
  rig.terminal.AddPointerAtCell(1, 1, 0);  // far from the cursor: one Up, ignored
  AddPause(rig.terminal);
  rig.terminal.AddKeys({kKeyEsc, kKeyEsc});
  ListBuffer(rig.session);
  EXPECT_FALSE(rig.terminal.spun());
  EXPECT_TRUE(rig.terminal.ScriptExhausted());
  EXPECT_EQ(WindowDepth(rig.ui), 0);
  const Console* list = log.Last(RowHas(2, kListTitle));
  ASSERT_NE(list, nullptr);
  EXPECT_THAT(PageValues(*list), ElementsAre("REF0002", "REF0003"));
}

}  // namespace
}  // namespace velmorandet::testing
