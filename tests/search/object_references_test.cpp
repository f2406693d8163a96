#include "search/object_references.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "search/engine_fixture.h"

namespace velmorandet::testing {
namespace {

// Parameter: the bank has reverse files.
class ObjectReferencesTest : public ::testing::TestWithParam<bool> {
 protected:
  std::vector<ReferenceNumber> References(FieldKind kind, const std::vector<std::string>& values,
                                          int capacity = 1998) {
    std::vector<ObjectNumber> objects;
    for (const std::string& value : values) objects.push_back(bank_.ObjectOf(kind, value));
    std::vector<ReferenceNumber> dest(2000, -1);
    ReferenceScanProgress silent;
    const int count = ReferencesOfObjects(bank_.bank, objects, kind, dest, capacity, silent);
    dest.resize(static_cast<std::size_t>(count));
    return dest;
  }
  static std::vector<ReferenceNumber> Sorted(std::vector<ReferenceNumber> list) {
    std::sort(list.begin(), list.end());
    return list;
  }

  FixtureBank fixture_{MixedCaseReferences(), WithReverseFiles(GetParam())};
  EngineBank bank_{fixture_.dir()};
};

TEST_P(ObjectReferencesTest, ObjectsGiveEveryReferenceThatHoldsThem) {
  const struct {
    FieldKind kind;
    std::vector<std::string> values;
    std::vector<ReferenceNumber> references;  // sorted, repeats kept
  } cases[] = {
      {kAuthors, {"Jones A."}, {2, 3, 8}},
      {kAuthors, {"Jones A.", "Brown C."}, {2, 3, 6, 8, 8}},
      {kKeywords, {"T-cell"}, {2, 6, 8}},
      {kKeywords, {"KINASE"}, {3, 7, 9}},  // not "kinase" or "Kinase": other objects
      {kTitles, {"AC genes"}, {6}},
      {kJournalReferences, {"Cell 13:1-2(1991)"}, {6}},
  };
  for (const auto& c : cases) {
    std::vector<ReferenceNumber> found = References(c.kind, c.values);
    if (!GetParam()) {
      // The scan gives each reference once, in increasing order.
      EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
      std::vector<ReferenceNumber> expected = c.references;
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      EXPECT_EQ(found, expected) << c.kind << " " << c.values[0];
    } else {
      EXPECT_EQ(Sorted(found), c.references) << c.kind << " " << c.values[0];
    }
  }
}

// Either way the overflow is reported once, to the caller's progress, as the list stops.
TEST_P(ObjectReferencesTest, TheListStopsAfterTheEntryThatPassesTheCapacity) {
  EXPECT_EQ(References(kKeywords, {"T-cell"}, 1).size(), 2u);
  struct Overflows : ReferenceScanProgress {
    void Overflow() override { ++count; }
    int count = 0;
  };
  const ObjectNumber object = bank_.ObjectOf(kKeywords, "T-cell");
  std::vector<ReferenceNumber> dest(10);
  for (const int capacity : {1, 2, 3}) {
    Overflows overflows;
    const int count =
        ReferencesOfObjects(bank_.bank, std::span(&object, 1), kKeywords, dest, capacity, overflows);
    EXPECT_EQ(count, std::min(capacity + 1, 3)) << capacity;
    EXPECT_EQ(overflows.count, capacity < 3 ? 1 : 0) << capacity;
  }
}

TEST(ObjectReferencesScanTest, ReportsEveryReferenceAndStopsOnCancel) {
  FixtureBank fixture(MixedCaseReferences(), WithReverseFiles(false));
  EngineBank bank(fixture.dir());
  const ObjectNumber object = bank.ObjectOf(kAuthors, "Brown C.");
  std::vector<ReferenceNumber> dest(10);
  struct Progress : Recording<ReferenceScanProgress> {
    using Recording::Recording;
    void Found(ReferenceNumber r) override { calls.push_back(Numbered('F', r)); }
  };
  Progress all;
  EXPECT_EQ(ScanObjectReferences(bank.bank, std::span(&object, 1), kAuthors, dest, 1998, all), 2);
  EXPECT_EQ(all.calls, (std::vector<std::string>{"S8", "C2", "D2-", "C3", "D3-", "C4", "D4-", "C5",
                                                 "D5-", "C6", "D6+", "F6", "C7", "D7-", "C8",
                                                 "D8+", "F8", "C9", "D9-"}));
  Progress cancelled(7);
  EXPECT_EQ(ScanObjectReferences(bank.bank, std::span(&object, 1), kAuthors, dest, 1998,
                                 cancelled),
            0)
      << "a cancelled scan keeps nothing";
  EXPECT_FALSE(ConvertsThroughReverseFiles(bank.bank, kAuthors));
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, ObjectReferencesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

}  // namespace
}  // namespace velmorandet::testing
