/*
 * Checks which references the browse code returns for given dictionary objects, and what a user
 * sees and hears while a scan looks for them. The fixture opens a sample bank with or without
 * reverse files, so the same expectations run against both ways of finding the answer. A test
 * turns texts into object numbers, scripts the keyboard and then starts the scan, because the scan
 * polls that script as it runs. Expected lists come from the sample references themselves or are
 * written out.
 */
#include "browse/reference_scan.h"

#include <array>
#include <string>
#include <vector>

#include "bank/field_kind.h"
#include "gtest/gtest.h"
#include "ui/progress_map.h"
#include "select/sample_bank.h"
#include "select/select_rig.h"
#include "support/test_screen.h"
#include "ui/pointer.h"
#include "ui/window_manager.h"

namespace velmorandet::testing {
namespace {

// The cells of a progress map opened on top of the stack start at column 52 of row 9.
constexpr int kFirstCellColumn = 52, kFirstCellRow = 9;

// Works from the sample references and not from the bank, so an expectation cannot share an error
// with the lookup under test.
ReferenceSet HoldersOf(FieldKind kind, const std::string& value) {
  return ReferencesWhere(SampleReferences(), kind,
                         [&](const std::string& v) { return v == value; });
}

std::vector<std::int32_t> Sorted(const ReferenceSet& set) { return {set.begin(), set.end()}; }

class ScanTest : public ::testing::TestWithParam<bool> {
 protected:
  SelectRig& rig() { return rig_; }
  std::int32_t Object(FieldKind kind, const std::string& text) {
    const std::int32_t object = rig_.ObjectOf(kind, text);
    EXPECT_NE(object, 0) << text;
    return object;
  }
  // Fills the list with -1 first, so an entry that is counted but not written stands out in the
  // comparison. The list has kListCapacity places whatever capacity is passed, which leaves room
  // for the one entry past a small capacity. The count goes straight into resize and so must not
  // be negative.
  std::vector<std::int32_t> Scan(std::span<const std::int32_t> objects, FieldKind kind,
                                 int capacity = kBufferCapacity) {
    rig_.Pause();  // the scan runs to its end
    std::vector<std::int32_t> dest(kListCapacity, -1);
    const int count = ScanObjectReferences(rig_.session, dest, capacity, objects, kind);
    dest.resize(count);
    return dest;
  }
  void ExpectScanFilesClosed() {
    EXPECT_FALSE(SlotOpen(rig_.prepared.bank, BankSlot::kValue));
    EXPECT_FALSE(SlotOpen(rig_.prepared.bank, BankSlot::kDictionary));
    EXPECT_EQ(WindowDepth(rig_.ui), 0);
  }

 private:
  SelectRig rig_{SampleBank(GetParam()).dir()};
};

struct HolderCase {
  FieldKind kind;
  const char* value;
};

TEST_P(ScanTest, ReferencesOfObjectGivesEveryReferenceHoldingItOnceInIncreasingOrder) {
  const HolderCase cases[] = {
      {kAuthors, "SMITH J."},
      {kAuthors, "JONES A."},
      {kAuthors, "SMITHSON K."},
      {kKeywords, "T-CELL"},
      {kKeywords, "KINASE"},
      {kTitles, "AC GENES"},
      {kJournalReferences, "Cell 12:100-110(1990)"},
  };
  for (const HolderCase& c : cases) {
    rig().Pause();
    std::vector<std::int32_t> dest(kListCapacity, -1);
    const int count =
        ReferencesOfObject(rig().session, Object(c.kind, c.value), c.kind, dest, kBufferCapacity);
    // A negative count becomes an empty list, so it fails the comparison below with its case named
    // instead of making resize throw.
    dest.resize(std::max(count, 0));
    EXPECT_EQ(dest, Sorted(HoldersOf(c.kind, c.value))) << c.kind << " " << c.value;
    ExpectScanFilesClosed();
  }
}

TEST_P(ScanTest, TwoAuthorsOfOneReferenceGiveItOnce) {
  const std::array<std::int32_t, 2> authors{Object(kAuthors, "SMITHSON K."),
                                            Object(kAuthors, "SMITH J.")};
  const std::vector<std::int32_t> found = Scan(authors, kAuthors);
  EXPECT_EQ(found, (std::vector<std::int32_t>{2, 5, 7, 11}));
  const std::array<std::int32_t, 1> one{authors[0]};
  EXPECT_EQ(Scan(one, kAuthors), std::vector<std::int32_t>{7});
  ExpectScanFilesClosed();
}

TEST_P(ScanTest, ReferencesOfObjectsGivesTheHoldersOfAnyOfThemWithOrWithoutReverseFiles) {
  const std::array<std::int32_t, 2> authors{Object(kAuthors, "WHITE D."),
                                            Object(kAuthors, "SMITH J.")};
  rig().Pause();
  std::vector<std::int32_t> dest(kListCapacity, -1);
  const int count = ReferencesOfObjects(rig().session, authors, kAuthors, dest, kBufferCapacity);
  ASSERT_GE(count, 0);
  dest.resize(count);
  ReferenceSet expected = HoldersOf(kAuthors, "WHITE D.");
  expected.merge(HoldersOf(kAuthors, "SMITH J."));
  // Compared as sets because with reverse files a reference can come twice. The size is checked
  // apart: six entries with those files, the size of the union without.
  EXPECT_EQ(ReferenceSet(dest.begin(), dest.end()), expected);
  EXPECT_EQ(dest.size(), GetParam() ? 6u : expected.size()) << "the reverse files repeat 11";
  ExpectScanFilesClosed();
}

TEST_P(ScanTest, SoundsTheHighClickForEachReferenceFound) {
  const std::array<std::int32_t, 1> keyword{Object(kKeywords, "T-CELL")};
  const std::vector<std::int32_t> found = Scan(keyword, kKeywords);
  EXPECT_EQ(found, (std::vector<std::int32_t>{2, 6, 8}));
  EXPECT_EQ(rig().speaker().tones, std::vector<FakeSpeaker::Tone>(3, HighClickTone()));
}

TEST_P(ScanTest, EachMapCellShowsTheOutcomeOfTheReferenceBeforeIt) {
  const std::array<std::int32_t, 1> author{Object(kAuthors, "SMITH J.")};
  rig().AddSnapshots(10);  // one per reference 2..11; the last taken after the step of 11
  EXPECT_EQ(Scan(author, kAuthors), (std::vector<std::int32_t>{2, 5, 7, 11}));
  ASSERT_EQ(rig().terminal.snapshots.size(), 10u);
  const Console& shot = rig().terminal.snapshots.back();
  EXPECT_EQ(RowText(shot, 8, 50, 78), "  Search map (10 objects)    ");
  std::vector<std::uint8_t> cells;
  for (int i = 0; i < 10; ++i) cells.push_back(shot.At(kFirstCellColumn + i, kFirstCellRow).ch);
  // Step r carries the outcome of r - 1: the hits on 2, 5 and 7 show in cells 1, 4 and 6.
  const std::uint8_t o = kShadeNoHit, h = kShadeOneHit;
  // Reference n shows in cell n - 1, counted from 0. Cell 0 belongs to the step of 2, which has no
  // outcome before it, and the hit on 11 would need cell 10, so it is missing here although the
  // scan returns it.
  EXPECT_EQ(cells, (std::vector<std::uint8_t>{o, h, o, o, h, o, h, o, o, o}));
}

TEST_P(ScanTest, EscDuringTheScanGivesNothingAlthoughReferencesWereFound) {
  const std::array<std::int32_t, 1> author{Object(kAuthors, "SMITH J.")};
  rig().AddSnapshots(5);  // other keys are dropped; the Esc meets reference 7
  rig().terminal.AddKey(kKeyEsc);
  EXPECT_TRUE(Scan(author, kAuthors).empty());
  // Reference 7 holds the author too, but the keyboard is polled before its hit is sounded, so
  // only two clicks are heard.
  EXPECT_EQ(rig().speaker().tones.size(), 2u) << "references 2 and 5 had been found";
  ExpectScanFilesClosed();
}

TEST_P(ScanTest, AListPastItsCapacityKeepsOneEntryMoreAndWarnsOnce) {
  const std::array<std::int32_t, 1> author{Object(kAuthors, "SMITH J.")};
  // Of the four holders 2, 5, 7 and 11, the third is still stored past the capacity of 2 and 11 is
  // dropped.
  EXPECT_EQ(Scan(author, kAuthors, 2), (std::vector<std::int32_t>{2, 5, 7}));
  EXPECT_EQ(rig().AlertsShown(kOverflowWarning), 1);
  ExpectScanFilesClosed();
}

TEST_P(ScanTest, ObjectsOutsideTheDictionaryMatchNothing) {
  const std::int32_t end = rig().DictionaryEnd(kAuthors);
  // The end number is itself outside, so it is an exclusive bound, and 1 is refused just as 0 and
  // negative numbers are.
  const std::array<std::int32_t, 4> objects{0, 1, end, -5};
  EXPECT_TRUE(Scan(objects, kAuthors).empty());
  EXPECT_TRUE(rig().speaker().tones.empty());
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, ScanTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

TEST(ReferencesOfObjectTest, WithoutReverseFilesScansInItsOwnWindow) {
  SelectRig rig(SampleBank(false).dir());
  const std::int32_t author = rig.ObjectOf(kAuthors, "BROWN C.");
  // The snapshot is queued ahead of the pause so that it is taken while the scan's window is still
  // open; after the call the depth is back to 0 and the window's text is gone.
  rig.AddSnapshots(1);
  rig.Pause();
  std::vector<std::int32_t> dest(kListCapacity);
  EXPECT_EQ(ReferencesOfObject(rig.session, author, kAuthors, dest, kBufferCapacity), 3);
  EXPECT_EQ(std::vector<std::int32_t>(dest.begin(), dest.begin() + 3),
            (std::vector<std::int32_t>{6, 8, 9}));
  ASSERT_EQ(rig.terminal.snapshots.size(), 1u);
  const Console& shot = rig.terminal.snapshots[0];
  EXPECT_EQ(RowText(shot, 5, 50, 74), " Select reference numbers");
  EXPECT_EQ(RowText(shot, 6, 50, 72), " to intermediate buffer");
  EXPECT_EQ(RowText(shot, 8, 50, 78), "  Search map (10 objects)    ");
  EXPECT_EQ(WindowDepth(rig.ui), 0);
}

TEST(ReferencesOfObjectTest, WithReverseFilesReadsTheRunWithoutAScan) {
  SelectRig rig(SampleBank(true).dir());
  const std::int32_t author = rig.ObjectOf(kAuthors, "BROWN C.");
  // This snapshot is bait: a poll of the keyboard would take it, so finding none proves that the
  // answer came without a scan.
  rig.AddSnapshots(1);
  std::vector<std::int32_t> dest(kListCapacity);
  EXPECT_EQ(ReferencesOfObject(rig.session, author, kAuthors, dest, kBufferCapacity), 3);
  EXPECT_TRUE(rig.terminal.snapshots.empty()) << "no scan polled the keyboard";
  EXPECT_TRUE(rig.speaker().tones.empty());
}

TEST(ScanAbsentFieldTest, AFieldTheBankLacksGivesNothingSilently) {
  BuildOptions options;
  options.omit_fields = {kKeywords};
  const FixtureBank bank(SampleReferences(), options);
  SelectRig rig(bank.dir());
  // The number is given directly because the bank was built without keywords to look up. Both
  // entry points must return 0, not a negative count.
  const std::array<std::int32_t, 1> objects{2};
  std::vector<std::int32_t> dest(kListCapacity);
  EXPECT_EQ(ScanObjectReferences(rig.session, dest, kBufferCapacity, objects, kKeywords), 0);
  EXPECT_EQ(ReferencesOfObject(rig.session, 2, kKeywords, dest, kBufferCapacity), 0);
  EXPECT_EQ(rig.terminal.Presents(), 0);
  EXPECT_EQ(WindowDepth(rig.ui), 0);
}

}  // namespace
}  // namespace velmorandet::testing
