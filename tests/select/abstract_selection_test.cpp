#include "select/abstract_selection.h"

#include <memory>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "gtest/gtest.h"
#include "ui/progress_map.h"
#include "select/sample_bank.h"
#include "browse/reference_scan.h"
#include "select/select_rig.h"
#include "support/test_screen.h"
#include "ui/pointer.h"
#include "base/text_util.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

// The search window's text area starts at screen column 2, row 6: window row k is screen row
// 5 + k, window column c screen column 1 + c.
constexpr int kRowOffset = 5, kColumnOffset = 1;
constexpr const char* kPanelTitle = " Search for abstract context ";

std::string WindowText(const Console& console, int column, int row, int length) {
  return RowText(console, row + kRowOffset, column + kColumnOffset,
                 column + kColumnOffset + length - 1);
}

ReferenceSet PlainAnswer(std::string_view typed, bool mismatches) {
  const std::string context = Upper(typed);
  return ReferencesWhere(SampleReferences(), kAbstracts, [&](const std::string& abstract) {
    return mismatches ? ApproximatelyHolds(abstract, context) : WildcardHolds(abstract, context);
  });
}

// ---- MatchWithMismatches ----

class MatchWithMismatchesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindows(screen.ui);
    OpenPanel(screen.ui, 2, 78, 6, 22, 4, 11, " Esc - abort search process", kPanelTitle);
  }
  int Match(std::string_view text, std::string_view context, int position = 1,
            std::int32_t reference = 7) {
    return MatchWithMismatches(session, text, context, marks, reference, 1, position);
  }
  TestScreen screen;
  TestBank bank;
  Session session{screen.ui, bank};
  std::string marks;
};

struct MatchCase {
  const char* text;
  const char* context;
  bool accepted;
};

TEST_F(MatchWithMismatchesTest, AllowsSingleDifferencesBetweenEqualCharactersAndNeeds70PerCent) {
  const MatchCase cases[] = {
      {"GTTC", "GATC", true},   // one difference: 30 / 4 = 7
      {"GTAC", "GATC", false},  // two differences in a row
      {"GTTA", "GATC", false},  // two separate differences: 20 / 4 = 5
      {"GATC", "GATC", true},
      {"GCT", "GAT", false},  // three characters: one difference gives 20 / 3 = 6
      {"GAT", "GAT", true},
      {"GATC", "G-TC", true},               // each "-" lowers the identity: 30 / 4 = 7
      {"GATC", "G--C", false},              // 20 / 4 = 5
      {"G-TC", "G-TC", true},               // a "-" is equal to a "-"
      {"TATC", "GATC", false},              // the first character never differs
      {"GAT", "GATC", false},               // the text ends before the context
      {"GA", "GA-", false},                 // a "-" needs a character too
      {"GATCGATCGA", "TATCGATCGA", false},  // the first character differs
      {"GATCGATCGA", "GTTCCATCGA", true},   // 2 separate differences: 80 / 10 = 8
      {"GATCGATCGA", "GTTCCATCGT", true},   // 3 separate differences: 70 / 10 = 7
      {"GATCGATCGA", "GTTCCAACGT", false},  // 4 separate differences: 60 / 10 = 6
      {"GATCGATCGA", "GATCGATCTT", false},  // two in a row at the end
      {"G", "G", true},
  };
  for (const MatchCase& c : cases) {
    const int length = static_cast<int>(std::string_view(c.context).size());
    EXPECT_EQ(Match(c.text, c.context), c.accepted ? length : 0)
        << "context " << c.context << " on " << c.text;
  }
}

TEST_F(MatchWithMismatchesTest, DrawsTheAlignmentWithItsThreeLinesInColumn17) {
  ASSERT_EQ(Match("GTTCAAAA", "GATC", 42), 4);
  EXPECT_EQ(marks, "* **");
  const Console& grid = screen.ui.console;
  EXPECT_EQ(WindowText(grid, 2, 14, 19), " SEQ N       7 GATC");
  EXPECT_EQ(WindowText(grid, 1, 15, 21), "                * ** ");
  EXPECT_EQ(WindowText(grid, 1, 16, 21), " Position    42 GTTC ");
}

// Banks of a million references and more: the number fields widen and the three lines stay in
// one column.
TEST_F(MatchWithMismatchesTest, TheThreeLinesStayInOneColumnForAnyReferenceNumber) {
  struct Case {
    std::int32_t reference;
    int column;  // of the context, the marks and the text
  };
  for (const Case c : {Case{99999, 17}, Case{100000, 18}, Case{1000001, 19},
                       Case{2147483647, 22}}) {
    SCOPED_TRACE(c.reference);
    ASSERT_EQ(Match("GTTCAAAA", "GATC", 42, c.reference), 4);
    const Console& grid = screen.ui.console;
    const int width = c.column - 12;
    EXPECT_EQ(WindowText(grid, 1, 14, c.column + 4),
              Format("  SEQ N   %*d GATC ", width, c.reference));
    EXPECT_EQ(WindowText(grid, 1, 15, c.column + 4), std::string(c.column - 1, ' ') + "* ** ");
    EXPECT_EQ(WindowText(grid, 1, 16, c.column + 4), Format(" Position %*d GTTC ", width, 42));
  }
}

TEST_F(MatchWithMismatchesTest, TheAlignmentLeavesTheProgressMapsFrameAlone) {
  SearchProgressMap map(screen.ui, 999998);  // 10 rows of cells: the frame on row 19
  const std::string frame = screen.Text(49, 19, 31);
  ASSERT_EQ(Match("GTTCAAAA", "GATC", 42, 999999), 4);
  EXPECT_EQ(WindowText(screen.ui.console, 1, 14, 24), "  SEQ N   999999 GATC   ");
  EXPECT_EQ(screen.Text(49, 19, 31), frame);
}

TEST_F(MatchWithMismatchesTest, ARejectedPlaceDrawsNothing) {
  const std::string before = screen.Screen();
  EXPECT_EQ(Match("GTAC", "GATC"), 0);
  EXPECT_EQ(screen.Screen(), before);
}

// ---- AbstractContextSearch ----

class AbstractSearchTest : public ::testing::TestWithParam<bool> {
 protected:
  SelectRig& rig() { return rig_; }
  // Script: the context, the answer to "Allow mismatches?", the marker keys of snapshots, then
  // nothing, so that the search runs to its end.
  void Script(std::string_view typed, bool mismatches, int snapshots = 0) {
    rig_.Type(typed);
    rig_.terminal.AddText(mismatches ? "y" : "n");
    rig_.AddSnapshots(snapshots);
    rig_.Pause();
  }
  void Search() { AbstractContextSearch(rig_.session); }
  const Console& Shot(std::size_t i) {
    static const Console kNone;
    EXPECT_LT(i, rig_.terminal.snapshots.size());
    return i < rig_.terminal.snapshots.size() ? rig_.terminal.snapshots[i] : kNone;
  }

 private:
  SelectRig rig_{SampleBank(GetParam()).dir()};
};

struct SearchCase {
  const char* typed;
  bool mismatches;
};

TEST_P(AbstractSearchTest, SelectsEveryReferenceWhoseAbstractHoldsTheContext) {
  const SearchCase cases[] = {
      {"GATC", false}, {"GATC", true}, {"gatc", true},  {"A-C", false}, {"AC", false},
      {"-BC", false},  {"-BC", true},  {"G-TC", false}, {"G-TC", true}, {"G--C", true},
      {"GAT", true},   {".", false},   {"ZZZ", true},   {"T", true},    {"AND A", true},
  };
  for (const SearchCase& c : cases) {
    rig().session.buffer.Clear();
    Script(c.typed, c.mismatches);
    Search();
    EXPECT_EQ(rig().BufferSet(), PlainAnswer(c.typed, c.mismatches))
        << "\"" << c.typed << "\"" << (c.mismatches ? " with mismatches" : "");
    EXPECT_EQ(WindowDepth(rig().ui), 0);
  }
}

TEST_P(AbstractSearchTest, TheEdgeCasesGiveTheirOwnReferences) {
  const struct {
    SearchCase search;
    ReferenceSet found;
  } cases[] = {
      {{"GATC", false}, {2, 7, 9}},    // 9 holds it in lower case
      // GTTC (3), GATX (10), G-TC (10) and "GAT " (11) pass; GTAC (4) and GTTA (5) do not.
      {{"GATC", true}, {2, 3, 7, 9, 10, 11}},
      {{"gatc", false}, {2, 7, 9}},    // the lower-case abstract 9 holds GATC too
      {{"A-C", false}, {2, 5, 6, 7, 9}},  // ATC, ABC and AXC, A-C, ATC, atc
      {{"AC", false}, {4, 6}},         // GTAC, AC; not ABC or A-C
      {{"-BC", false}, {7}},           // only the literal -BC
      {{"G--C", true}, {9, 10}},       // only G-TC itself (or g-tc) reaches 70 per cent
  };
  for (const auto& c : cases) {
    rig().session.buffer.Clear();
    Script(c.search.typed, c.search.mismatches);
    Search();
    EXPECT_EQ(rig().BufferSet(), c.found) << c.search.typed;
  }
}

TEST_P(AbstractSearchTest, ShowsTheCountersAndTheHomologyLineOfTheLatestHit) {
  Script("GATC", false, 7);  // the last snapshot at reference 8, after the hit on 7
  Search();
  const Console& at_three = Shot(1);
  EXPECT_EQ(WindowText(at_three, 2, 4, 15), "Context:  GATC ");
  EXPECT_EQ(WindowText(at_three, 2, 8, 25), "     Work on object:    3");
  EXPECT_EQ(WindowText(at_three, 1, 9, 26), " Selected in buffer:     1");
  EXPECT_EQ(WindowText(at_three, 2, 13, 28), " Homology in Reference N 2  ");
  const Console& at_eight = Shot(6);
  EXPECT_EQ(WindowText(at_eight, 2, 8, 25), "     Work on object:    8");
  EXPECT_EQ(WindowText(at_eight, 1, 9, 26), " Selected in buffer:     2");
  EXPECT_EQ(WindowText(at_eight, 2, 13, 28), " Homology in Reference N 7  ");
}

TEST_P(AbstractSearchTest, WithMismatchesShowsTheAlignmentOfTheLatestHit) {
  Script("GATC", true, 3);  // the last snapshot at reference 4, after the hit on 3
  Search();
  const Console& shot = Shot(2);
  // Abstract 3: "A SITE GTTC WAS FOUND IN THE GENE."
  EXPECT_EQ(WindowText(shot, 2, 14, 19), " SEQ N       3 GATC");
  EXPECT_EQ(WindowText(shot, 1, 15, 20), "                * **");
  EXPECT_EQ(WindowText(shot, 1, 16, 20), " Position     8 GTTC");
  EXPECT_EQ(WindowText(shot, 1, 13, 29), std::string(29, ' ')) << "no homology line here";
}

TEST_P(AbstractSearchTest, EachNewReferenceSoundsTwoHighClicksAndABufferedOneOne) {
  rig().Preload({7});
  rig().terminal.AddText("Y");
  Script("GATC", false);
  Search();
  EXPECT_EQ(rig().Buffer(), (std::vector<std::int32_t>{7, 2, 9}));  // 9 holds it in lower case
  EXPECT_EQ(rig().speaker().tones, std::vector<FakeSpeaker::Tone>(2 * 2 + 1, HighClickTone()));
}

TEST_P(AbstractSearchTest, ABufferedReferenceIsNotAddedTwiceWhileItsHitStillShows) {
  rig().Preload({2});
  rig().terminal.AddText("y");
  Script("GATC", false, 2);
  Search();
  EXPECT_EQ(rig().Buffer(), (std::vector<std::int32_t>{2, 7, 9}));
  const Console& at_three = Shot(1);
  EXPECT_EQ(WindowText(at_three, 2, 13, 28), " Homology in Reference N 2  ");
  EXPECT_EQ(at_three.At(52, 9).ch, kShadeOneHit) << "the map cell of reference 2";
  EXPECT_EQ(WindowText(at_three, 1, 9, 26), " Selected in buffer:     1");
}

TEST_P(AbstractSearchTest, EscStopsTheSearchAlsoAfterOtherKeys) {
  rig().Type("GATC");
  rig().terminal.AddText("y");
  rig().terminal.AddText("xqz");  // dropped, at references 2, 3 and 4
  rig().terminal.AddKey(kKeyEsc);
  rig().Pause();
  Search();
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 3}));
  EXPECT_EQ(WindowDepth(rig().ui), 0);
}

TEST_P(AbstractSearchTest, AnswerNThenAnEmptyContextLeavesTheBufferEmpty) {
  rig().Preload({3, 4});
  rig().terminal.AddText("N");
  rig().Type("");
  Search();
  EXPECT_TRUE(rig().Buffer().empty());
  EXPECT_FALSE(rig().EverShown("Search map"));
  EXPECT_EQ(WindowDepth(rig().ui), 0);
}

TEST_P(AbstractSearchTest, EscAtTheMismatchQuestionSearchesExactly) {
  rig().Type("G-TC");
  rig().terminal.AddKey(kKeyEsc);
  rig().Pause();
  Search();
  EXPECT_EQ(rig().BufferSet(), PlainAnswer("G-TC", false));
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, AbstractSearchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

TEST(AbstractOverflowTest, TheSearchStopsAfterTheEntryThatMakes1999) {
  std::vector<SourceReference> refs = NumberedReferences(2100);
  for (SourceReference& ref : refs) ref.abstract = "THE SITE GATC.";
  const FixtureBank bank(refs);
  SelectRig rig(bank.dir());
  rig.Type("GATC");
  rig.terminal.AddText("N");
  rig.Pause(kAlertMs);
  rig.Pause();
  AbstractContextSearch(rig.session);
  const std::vector<std::int32_t> buffer = rig.Buffer();
  ASSERT_EQ(buffer.size(), static_cast<std::size_t>(kBufferCapacity + 1));
  EXPECT_EQ(buffer.front(), 2);
  EXPECT_EQ(buffer.back(), kBufferCapacity + 2);
  EXPECT_EQ(rig.AlertsShown(kOverflowWarning), 1);
  EXPECT_EQ(rig.speaker().tones.size(), 2u * (kBufferCapacity + 1)) << "nothing after the stop";
  EXPECT_EQ(WindowDepth(rig.ui), 0);
}

// A second search over a buffer the first one filled to 1999 adds nothing: a buffer never holds
// more than 1999 references.
TEST(AbstractOverflowTest, ABufferAlreadyPast1998TakesNoMore) {
  std::vector<SourceReference> refs = NumberedReferences(2100);
  for (SourceReference& ref : refs) ref.abstract = "THE SITE GATC.";
  const FixtureBank bank(refs);
  SelectRig rig(bank.dir());
  for (int r = 100; r < 100 + kBufferCapacity + 1; ++r) rig.session.buffer.Append(r);
  rig.terminal.AddText("Y");
  rig.Type("GATC");
  rig.terminal.AddText("N");
  rig.Pause(kAlertMs);
  rig.Pause();
  AbstractContextSearch(rig.session);
  EXPECT_EQ(rig.session.buffer.Count(), kBufferCapacity + 1);
  EXPECT_FALSE(rig.session.buffer.Contains(2));
  EXPECT_EQ(rig.AlertsShown(kOverflowWarning), 1);
}

TEST(AbstractAbsentTest, ABankWithoutAbstractsIsRefusedBeforeTheDialogue) {
  BuildOptions options;
  options.omit_fields = {kAbstracts};
  const FixtureBank bank(SampleReferences(), options);
  SelectRig rig(bank.dir());
  AbstractContextSearch(rig.session);
  EXPECT_EQ(rig.AlertsShown(kUnavailableField), 1);
  EXPECT_FALSE(rig.EverShown(kPanelTitle));
  EXPECT_EQ(WindowDepth(rig.ui), 0);
}

}  // namespace
}  // namespace velmorandet::testing
