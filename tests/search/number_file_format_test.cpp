#include "search/number_file_format.h"

#include <string>
#include <vector>

#include "bank/dictionary.h"
#include "gtest/gtest.h"
#include "search/engine_fixture.h"

namespace velmorandet::testing {
namespace {

class IndexNamesTest : public ::testing::TestWithParam<bool> {
 protected:
  FixtureBank fixture_{MixedCaseReferences(), WithReverseFiles(GetParam())};
  EngineBank bank_{fixture_.dir()};
};

TEST_P(IndexNamesTest, NamesGiveTheirReferencesAsTheLookupOfEachDoes) {
  const std::vector<std::string> names = {"R05", "R02", "NOSUCH", "R09", "R05", "r03", ""};
  Recording<> progress;
  const auto references = ReferencesOfIndexNames(bank_.bank, names, progress);
  ASSERT_TRUE(references.has_value());
  EXPECT_EQ(*references, (std::vector<ReferenceNumber>{5, 2, 0, 9, 5, 0, 0}));
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ((*references)[i], FindReferenceByIndex(bank_.bank, names[i])) << names[i];
  }
  if (GetParam()) {
    EXPECT_TRUE(progress.calls.empty()) << "the reverse files need no scan";
  } else {
    // One pass, stopped once every found name has its reference (9 is the last).
    EXPECT_EQ(progress.calls.front(), "S8");
    EXPECT_EQ(progress.calls.back(), "D9+");
  }
}

TEST_P(IndexNamesTest, IndexNamesOfReferencesReadBack) {
  const std::vector<ReferenceNumber> references = {9, 2, 1, 42};
  EXPECT_EQ(IndexNamesOf(bank_.bank, references),
            (std::vector<std::string>{"R09", "R02", kMissingIndexName, kMissingIndexName}));
}

TEST(IndexNamesScanTest, ACancelledPassGivesNothing) {
  FixtureBank fixture(MixedCaseReferences(), WithReverseFiles(false));
  EngineBank bank(fixture.dir());
  Recording<> progress(4);
  EXPECT_FALSE(ReferencesOfIndexNames(bank.bank, {"R09"}, progress).has_value());
}

INSTANTIATE_TEST_SUITE_P(ReverseFiles, IndexNamesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "With" : "Without";
                         });

}  // namespace
}  // namespace velmorandet::testing
