#include "select/dictionary_selection.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bank/dictionary.h"
#include "bank/field_kind.h"
#include "gtest/gtest.h"
#include "select/object_collection.h"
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

// The dialogue's text area starts at screen row 7, column 2; the result window's at row 20.
constexpr int kPanelTop = 7, kResultTop = 20;
constexpr const char* kPanelTitle = " Select reference(s) by dictionary context ";

ReferenceSet PlainAnswer(const std::vector<SourceReference>& refs, FieldKind kind,
                         std::string_view typed) {
  const std::string context = Upper(typed);
  return ReferencesWhere(refs, kind,
                         [&](const std::string& value) { return PlainHolds(value, context); });
}

FakeSpeaker::Tone ToneOf(void (*click)(Ui&)) {
  TestScreen probe;
  click(probe.ui);
  return probe.speaker.tones.at(0);
}

class DictionarySelectionTest : public ::testing::TestWithParam<bool> {
 protected:
  SelectRig& rig() { return rig_; }
  // Script: a moment of nothing (so that no key is waiting when the dialogue starts), the context
  // and Enter, the marker keys of snapshots, then nothing, so that the scans run to their end.
  void ScriptContext(std::string_view typed, int snapshots = 0) {
    rig_.Pause();
    rig_.Type(typed);
    rig_.AddSnapshots(snapshots);
    rig_.Pause();
  }
  void Select(FieldKind kind) { SelectByDictionaryContext(rig_.session, kind); }

 private:
  SelectRig rig_{SampleBank(GetParam()).dir()};
};

struct ContextCase {
  FieldKind kind;
  const char* typed;
};

TEST_P(DictionarySelectionTest, SelectsTheReferencesOfEveryObjectHoldingTheContext) {
  const ContextCase cases[] = {
      {kTitles, "ase"},
      {kTitles, "T-CELL"},
      {kTitles, "OF"},
      {kKeywords, "t-cell"},
      {kKeywords, "ASE"},
      {kAuthors, "SMITH"},
      {kAuthors, "."},
      {kJournalReferences, "(1989)"},
      {kJournalReferences, "1-10"},
      {kAuthors, "NOBODY"},
  };
  for (const ContextCase& c : cases) {
    rig().session.buffer.Clear();
    ScriptContext(c.typed);
    Select(c.kind);
    EXPECT_EQ(rig().BufferSet(), PlainAnswer(SampleReferences(), c.kind, c.typed))
        << c.kind << " \"" << c.typed << "\"";
    EXPECT_EQ(WindowDepth(rig().ui), 0);
  }
}

TEST_P(DictionarySelectionTest, ALowerCaseContextFindsTheLettersInEitherCase) {
  ScriptContext("ase", 1);
  Select(kTitles);
  ASSERT_EQ(rig().terminal.snapshots.size(), 1u);
  EXPECT_EQ(RowText(rig().terminal.snapshots[0], kPanelTop + 2, 2, 16), " Context:  ASE ");
  // "kinase in lower case" (3) and "lower case abstract only" (9) hold ASE too.
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 3, 4, 7, 9}));
}

TEST_P(DictionarySelectionTest, ADashIsAnOrdinaryCharacter) {
  ScriptContext("T-CELL");
  Select(kTitles);
  EXPECT_EQ(rig().BufferSet(), ReferenceSet{2}) << "TXCELL (reference 4) does not hold T-CELL";
}

TEST_P(DictionarySelectionTest, ShowsTheContextAndEachHitWithItsNumberAndALowClick) {
  ScriptContext("smith", 6);  // the authors BROWN C. .. WHITE D.; the last before WHITE D.
  Select(kAuthors);
  ASSERT_GE(rig().terminal.snapshots.size(), 6u);
  const Console& shot = rig().terminal.snapshots[5];
  EXPECT_EQ(RowText(shot, kPanelTop + 2, 2, 17), " Context:  SMITH");
  EXPECT_EQ(RowText(shot, kPanelTop + 4, 2, 9), " Search:");
  EXPECT_EQ(RowText(shot, kPanelTop + 5, 2, 20), " Dictionary OBJECTS");
  EXPECT_EQ(RowText(shot, kResultTop + 1, 2, 69), Format(" %d %-65s", 1, "SMITH J."));
  EXPECT_EQ(RowText(shot, kResultTop + 2, 2, 69), Format(" %d %-65s", 2, "SMITHSON K."));

  std::vector<FakeSpeaker::Tone> expected(2, ToneOf(LowClick));
  if (!GetParam()) expected.resize(2 + 4, ToneOf(HighClick));  // the scan finds 2, 5, 7, 11
  EXPECT_EQ(rig().speaker().tones, expected);
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 5, 7, 11}));
}

TEST_P(DictionarySelectionTest, AnswerNThenAnEmptyContextLeavesTheBufferEmpty) {
  rig().Preload({3, 4});
  rig().Pause();
  rig().terminal.AddText("N");
  rig().Type("");
  Select(kTitles);
  EXPECT_TRUE(rig().Buffer().empty());
  EXPECT_FALSE(rig().EverShown("Search map"));
  EXPECT_EQ(WindowDepth(rig().ui), 0);
}

TEST_P(DictionarySelectionTest, AnswerYAddsTheNewReferencesAfterTheOldOnes) {
  rig().Preload({9, 2});
  rig().Pause();
  rig().terminal.AddText("y");
  ScriptContext("SMITH");
  Select(kAuthors);
  const std::vector<std::int32_t> buffer = rig().Buffer();
  ASSERT_EQ(buffer.size(), 5u);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 5, 7, 9, 11}));
}

TEST_P(DictionarySelectionTest, EscAtTheContextPromptSearchesNothing) {
  rig().Pause();
  rig().terminal.AddKey(kKeyEsc);
  rig().Pause();
  Select(kAuthors);
  EXPECT_TRUE(rig().Buffer().empty());
  EXPECT_FALSE(rig().EverShown("Search map"));
  EXPECT_EQ(WindowDepth(rig().ui), 0);
}

TEST_P(DictionarySelectionTest, AKeyTypedAheadIsDropped) {
  rig().terminal.AddText("x");  // would make the context XSMITH
  ScriptContext("SMITH");
  Select(kAuthors);
  EXPECT_EQ(rig().BufferSet(), (ReferenceSet{2, 5, 7, 11}));
}

TEST_P(DictionarySelectionTest, EscDuringTheObjectScanConvertsTheObjectsFoundSoFar) {
  rig().Pause();
  rig().Type(".");
  rig().AddSnapshots(3);           // BROWN C., JONES A. and MILLER B. are tested
  rig().terminal.AddKey(kKeyEsc);  // and the scan stops before SMITH J.
  rig().Pause();
  Select(kAuthors);
  const std::vector<SourceReference> refs = SampleReferences();
  const ReferenceSet expected = ReferencesWhere(refs, kAuthors, [](const std::string& v) {
    return v == "BROWN C." || v == "JONES A." || v == "MILLER B.";
  });
  EXPECT_EQ(rig().BufferSet(), expected);
}

TEST_P(DictionarySelectionTest, NoMatchingObjectClosesTheDialogueWithoutConverting) {
  rig().Preload({4});
  rig().Pause();
  rig().terminal.AddText("Y");
  ScriptContext("ZZZ");
  Select(kKeywords);
  EXPECT_EQ(rig().Buffer(), std::vector<std::int32_t>{4});
  EXPECT_FALSE(rig().EverShown(" Convert:"));
  EXPECT_TRUE(rig().speaker().tones.empty());
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, DictionarySelectionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

// Without reverse files the objects are converted by a scan, during which the stage shows.
TEST(DictionaryConversionStageTest, TheConversionStageIsShownWhileTheObjectsAreConverted) {
  SelectRig rig(SampleBank(false).dir());
  rig.Pause();
  rig.Type("WHITE");
  rig.AddSnapshots(6 + 1);  // the six authors, then the first reference of the scan
  rig.Pause();
  SelectByDictionaryContext(rig.session, kAuthors);
  ASSERT_EQ(rig.terminal.snapshots.size(), 7u);
  const Console& shot = rig.terminal.snapshots[6];
  EXPECT_EQ(RowText(shot, kPanelTop + 4, 2, 10), " Convert:");
  EXPECT_EQ(RowText(shot, kPanelTop + 5, 2, 41), " Dictionary OBJECTS -> Reference NUMBERS");
  EXPECT_EQ(RowText(shot, 8, 50, 78), "  Search map (10 objects)    ");
  EXPECT_EQ(rig.BufferSet(), (ReferenceSet{10, 11}));
}

TEST(DictionarySelectionMapTest, FourHundredFiftyObjectsGiveThreeStepsPerCellOnEightRows) {
  const FixtureBank bank(NumberedReferences(450));
  SelectRig rig(bank.dir());
  rig.Pause();
  rig.Type("NOTHING LIKE THIS");
  rig.AddSnapshots(4);  // at objects 2, 3, 4 and 5: three steps taken before the fourth
  rig.Pause();
  SelectByDictionaryContext(rig.session, kTitles);
  ASSERT_EQ(rig.terminal.snapshots.size(), 4u);
  const Console& before = rig.terminal.snapshots[2];
  const Console& after = rig.terminal.snapshots[3];
  EXPECT_EQ(RowText(after, 8, 50, 78), "  Search map (450 objects)   ");
  for (int row = 9; row <= 15; ++row) {
    EXPECT_EQ(RowText(before, row, 52, 72), std::string(20, '.') + " ") << row;
  }
  EXPECT_EQ(RowText(before, 16, 52, 62), std::string(10, '.') + " ");
  EXPECT_EQ(before.At(52, 17).ch, 205) << "the map ends under its eighth row";
  EXPECT_EQ(after.At(52, 9).ch, kShadeNoHit);
  EXPECT_EQ(after.At(53, 9).ch, '.');
}

// References 2..2101 with the titles "TITLE OF REFERENCE n": every title object holds TITLE.
class OverflowTest : public ::testing::TestWithParam<bool> {
 protected:
  static const FixtureBank& Bank(bool reverse_files) {
    static std::unique_ptr<FixtureBank> banks[2];
    std::unique_ptr<FixtureBank>& bank = banks[reverse_files ? 1 : 0];
    if (!bank) {
      BuildOptions options;
      options.reverse_files = reverse_files;
      bank = std::make_unique<FixtureBank>(NumberedReferences(2100), options);
    }
    return *bank;
  }
  // The references of the first n title objects, in dictionary order.
  static ReferenceSet ReferencesOfFirstTitles(std::size_t n) {
    std::vector<std::pair<std::string, std::int32_t>> titles;
    const std::vector<SourceReference> refs = NumberedReferences(2100);
    for (std::size_t i = 0; i < refs.size(); ++i) {
      titles.emplace_back(refs[i].title, static_cast<std::int32_t>(i + 2));
    }
    std::sort(titles.begin(), titles.end(),
              [](const auto& a, const auto& b) { return CompareDictionary(a.first, b.first) < 0; });
    ReferenceSet first;
    for (std::size_t i = 0; i < n; ++i) first.insert(titles[i].second);
    return first;
  }
};

TEST_P(OverflowTest, NineteenNinetyNineObjectsStopTheScanAndAreStillConverted) {
  SelectRig rig(Bank(GetParam()).dir());
  rig.Pause();
  rig.Type("title");
  for (int alert = 0; alert < 4; ++alert) rig.Pause(kAlertMs);  // each alert waits one out
  SelectByDictionaryContext(rig.session, kTitles);

  for (int i = 0; i < kBufferCapacity + 1; ++i) {
    ASSERT_EQ(rig.session.object_list[i], i + 2) << "objects in order, from the first";
  }
  const ReferenceSet converted(rig.session.intermediate_buffer.begin(),
                               rig.session.intermediate_buffer.begin() + kBufferCapacity + 1);
  const ReferenceSet expected = ReferencesOfFirstTitles(kBufferCapacity + 1);
  EXPECT_EQ(converted, expected) << "the conversion ran on the 1999 objects";
  // The objects, the conversion (1999 references) and the merge (which stops at 1998) warn.
  EXPECT_EQ(rig.AlertsShown(kOverflowWarning), 3);
  EXPECT_EQ(rig.session.buffer.Count(), kBufferCapacity);
  for (std::int32_t n : rig.Buffer()) EXPECT_TRUE(expected.count(n)) << n;
  EXPECT_EQ(WindowDepth(rig.ui), 0);
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, OverflowTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

TEST(DictionaryAbsentFieldTest, AFieldTheBankLacksIsRefusedBeforeTheDialogue) {
  BuildOptions options;
  options.omit_fields = {kKeywords};
  const FixtureBank bank(SampleReferences(), options);
  SelectRig rig(bank.dir());
  rig.Pause();
  SelectByDictionaryContext(rig.session, kKeywords);
  EXPECT_EQ(rig.AlertsShown(kUnavailableField), 1);
  EXPECT_FALSE(rig.EverShown(kPanelTitle));
  EXPECT_EQ(WindowDepth(rig.ui), 0);
}

TEST(SearchContextTest, UpperCasesOnlyATozAndCutsToTheField) {
  struct Case {
    std::string typed;
    std::size_t capacity;
    std::string context;
  };
  const Case cases[] = {
      {"gatc", 199, "GATC"},
      {"a-z [x] \xe9", 199, "A-Z [X] \xe9"},
      {std::string(250, 'g'), 199, std::string(199, 'G')},
      {std::string(100, 'k'), 79, std::string(79, 'K')},
      {"", 79, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchContext(c.typed, c.capacity), c.context) << c.typed;
  }
}

// The field menu: lines counted from 1, blank lines skipped by the selector.
struct MenuCase {
  int downs;
  FieldKind kind;
  const char* typed;
};

TEST(SelectRefTest, EnterOnAFieldLineRunsItsSelection) {
  const MenuCase cases[] = {
      {0, kTitles, "KINASE"},
      {1, kJournalReferences, "(1990)"},
      {2, kAuthors, "JONES"},
      {3, kKeywords, "TRANSPORT"},
  };
  for (const MenuCase& c : cases) {
    SelectRig rig(SampleBank(false).dir());
    for (int i = 0; i < c.downs; ++i) rig.terminal.AddKey(kKeyDown);
    rig.terminal.AddKey(kKeyF1);  // only Enter selects
    rig.terminal.AddKey(kKeyEnter);
    rig.Pause();
    rig.Type(c.typed);
    rig.Pause();
    SelectRef(rig.session);
    EXPECT_EQ(rig.BufferSet(), PlainAnswer(SampleReferences(), c.kind, c.typed)) << c.typed;
    EXPECT_EQ(WindowDepth(rig.ui), 0);
  }
}

TEST(SelectRefTest, ShowsTheFieldMenuAndEscClosesIt) {
  SelectRig rig(SampleBank(true).dir());
  rig.AddSnapshots(1);
  rig.terminal.AddKey(kKeyEsc);
  SelectRef(rig.session);
  ASSERT_EQ(rig.terminal.snapshots.size(), 1u);
  const Console& shot = rig.terminal.snapshots[0];
  const std::vector<std::string> lines = {"  Titles",
                                          "  Journals",
                                          "",
                                          "  Authors",
                                          "  Keywords",
                                          "",
                                          "  Set of different field contexts",
                                          "",
                                          "  Abstract"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string row = RowText(shot, 6 + static_cast<int>(i), 15, 65);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, lines[i]) << i;
  }
  EXPECT_NE(RowText(shot, 5).find(" Select Reference Field "), std::string::npos);
  EXPECT_EQ(WindowDepth(rig.ui), 0);
  EXPECT_TRUE(rig.Buffer().empty());
}

}  // namespace
}  // namespace velmorandet::testing
