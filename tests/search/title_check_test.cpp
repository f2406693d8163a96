#include "search/title_check.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "search/engine_fixture.h"

namespace velmorandet::testing {
namespace {

TEST(TitleCheckTest, MarksTheCandidatesWhoseTitleHoldsTheContext) {
  FixtureBank fixture(MixedCaseReferences());
  EngineBank bank(fixture.dir());
  const struct {
    const char* context;
    std::vector<ReferenceNumber> marked;
  } cases[] = {
      {"KINASE", {-2, -3, 4, 5, -7}},
      {"kinase", {-2, -3, 4, 5, -7}},
      {"T-CELL", {-2, 3, -4, 5, 7}},  // txcell
      {"ZZZ", {2, 3, 4, 5, 7}},
  };
  for (const auto& c : cases) {
    std::vector<ReferenceNumber> candidates = {2, 3, 4, 5, 7};
    struct Progress : Recording<TitleCheckProgress> {
      void Found(int k, std::string_view) override { calls.push_back(Numbered('F', k)); }
    } progress;
    MarkCandidatesHolding(bank.bank, kTitles, ContextMatcher(c.context, ContextRule::kWildcard),
                          candidates, progress);
    EXPECT_EQ(candidates, c.marked) << c.context;
    EXPECT_EQ(progress.calls.front(), "S5");
  }
}

TEST(TitleCheckTest, CandidatesNotReachedBeforeACancelStayUnmarked) {
  FixtureBank fixture(MixedCaseReferences());
  EngineBank bank(fixture.dir());
  std::vector<ReferenceNumber> candidates = {2, 3, 7};
  Recording<TitleCheckProgress> progress(2);
  MarkCandidatesHolding(bank.bank, kTitles, ContextMatcher("KINASE", ContextRule::kWildcard),
                        candidates, progress);
  EXPECT_EQ(candidates, (std::vector<ReferenceNumber>{-2, 3, 7}));
}

}  // namespace
}  // namespace velmorandet::testing
